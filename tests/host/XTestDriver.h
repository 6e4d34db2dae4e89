#pragma once

// A real pointer and the screen's pixels, through a connection of the test's
// own to the X server: what is checked is what a user would see and do. The
// server's test extension is loaded at run time, so that the test needs no
// development package of its own.
//
// Include it after JUCE's headers: Xlib's macros clash with JUCE's names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include "BareXServer.h"

class XTestDriver
{
public:
    XTestDriver()
    {
        display = XOpenDisplay (nullptr);
        xtst = ::dlopen ("libXtst.so.6", RTLD_NOW);
        if (xtst != nullptr)
        {
            fakeMotion = reinterpret_cast<FakeMotion> (::dlsym (xtst, "XTestFakeMotionEvent"));
            fakeButton = reinterpret_cast<FakeButton> (::dlsym (xtst, "XTestFakeButtonEvent"));
        }
    }

    ~XTestDriver()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        if (xtst != nullptr)
            ::dlclose (xtst);
    }

    XTestDriver (const XTestDriver&) = delete;
    XTestDriver& operator= (const XTestDriver&) = delete;

    bool isAvailable() const { return display != nullptr && fakeMotion != nullptr && fakeButton != nullptr; }

    // Each step lets the message loop run, so that the windows have seen it
    // before the next one.
    void moveTo (juce::Point<int> p, int settleMilliseconds = 30)
    {
        fakeMotion (display, -1, p.x, p.y, 0);
        XFlush (display);
        pump (settleMilliseconds);
    }

    void press (bool down, int settleMilliseconds = 30)
    {
        fakeButton (display, 1, down ? 1 : 0, 0);
        XFlush (display);
        pump (settleMilliseconds);
    }

    void click (juce::Point<int> p)
    {
        moveTo (p, 60);
        press (true, 60);
        press (false, 60);
    }

    void drag (juce::Point<int> from, juce::Point<int> by)
    {
        moveTo (from);
        press (true);
        for (int i = 1; i <= 10; ++i)
            moveTo (from + by * i / 10);
        press (false);
    }

    // What the screen shows in the area, clipped to the screen (no
    // compositor under Xvfb: the root window holds every mapped window's
    // pixels). Black where the server gives nothing back.
    juce::Image capture (juce::Rectangle<int> area) const
    {
        area = area.getIntersection ({ 0, 0, DisplayWidth (display, DefaultScreen (display)),
                                       DisplayHeight (display, DefaultScreen (display)) });
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (x == nullptr)
            return image;

        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
                image.setPixelAt (px, py, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (x, px, py) & 0xffffff))));
        XDestroyImage (x);
        return image;
    }

    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

private:
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);

    Display* display = nullptr;
    void* xtst = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
};
