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
        position = p;
        pump (settleMilliseconds);
    }

    void press (bool down, int settleMilliseconds = 30)
    {
        fakeButton (display, 1, down ? 1 : 0, 0);
        XFlush (display);
        pump (settleMilliseconds);

        // A JUCE window reads its X connection when the socket has data. A
        // round trip that it makes meanwhile (an open popup menu asks for the
        // pointer's buttons twenty times a second) can take the release off
        // the socket into Xlib's own queue, where it waits for the next event
        // to come: under a pointer held perfectly still, seconds. A hand is
        // never that still: the pointer moves a pixel away and back, and the
        // window reads the release with those moves.
        if (! down)
        {
            const auto rest = position;
            moveTo (rest + juce::Point<int> (1, 0), 1);
            moveTo (rest, settleMilliseconds);
        }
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

    // Lets the message loop run until `done` holds, for at most `limitMs`:
    // the test waits for what it then checks, not for a time guessed long
    // enough on a machine of some speed. False when it never came.
    template <typename Condition>
    static bool pumpUntil (Condition&& done, int limitMs = 5000)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) limitMs)
                return false;
            pump (10);
        }
        return true;
    }

    // How many windows the screen shows (a popup menu is one of its own).
    int countShownWindows() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        int shown = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++shown;
        }
        if (children != nullptr)
            XFree (children);
        return shown;
    }

    // The area once it has stopped changing: two captures 50 ms apart alike.
    juce::Image settledCapture (juce::Rectangle<int> area, int limitMs = 5000) const
    {
        auto last = capture (area);
        pumpUntil ([&]
        {
            pump (50);
            auto now = capture (area);
            const bool same = samePixels (now, last);
            last = now;
            return same;
        }, limitMs);
        return last;
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

private:
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);

    Display* display = nullptr;
    void* xtst = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    juce::Point<int> position;
};
