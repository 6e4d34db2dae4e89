/* Times x42's fil4 (Debian's x42-plugins), the lean four-band parametric
   equaliser that the chain benchmark (ChainBench.cpp) is compared with, in
   the same setting: bands at 100, 500, 2000 and 8000 Hz with +6, -4, +3 and
   -5 dB, pink noise, 48 kHz stereo, 512-sample blocks. Prints the time per
   stereo frame; exits 0 with a note when fil4 is not installed. Built only
   where liblilv is found; not part of the test suite. */

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Enum constants, because C does not accept a const int as the size of a static array. */
enum { blockSize = 512, noiseLength = 48000, maxUris = 256 };

/* Slot i holds the URI whose ID is i + 1; entries are never removed, so an ID stays valid for the
   whole run. */
static char* uris[maxUris];
static int numUris = 0;

/* Returns the existing ID for a known URI and otherwise appends it, so the first new URI gets 1
   and the next 2. Zero is LV2's value for a failed mapping, hence the offset by one; a new URI
   gets it once all 256 slots are taken. */
static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    (void) handle;
    for (int i = 0; i < numUris; ++i)
        if (strcmp (uris[i], uri) == 0)
            return (LV2_URID) (i + 1);
    if (numUris == maxUris)
        return 0;
    /* Keeps a copy, as the caller's string need not outlive the call. */
    uris[numUris] = strdup (uri);
    return (LV2_URID) ++numUris;
}

static double seconds (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/* Paul Kellett's economy pink-noise filter on a fixed-seed white noise. */
static void pinkNoise (float* out, int n, unsigned seed)
{
    /* Three one-pole low-pass states fed by the same white sample; they start from zero on each
       call, so a given seed always produces the same noise. */
    double b0 = 0, b1 = 0, b2 = 0;
    srand (seed);
    for (int i = 0; i < n; ++i)
    {
        /* The leading 2.0 makes the product a double; in int arithmetic, doubling a large rand()
           could overflow. */
        const double w = 2.0 * rand() / RAND_MAX - 1.0;
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        out[i] = (float) (0.1 * (b0 + b1 + b2 + w * 0.1848));
    }
}

int main (void)
{
    /* Keyed by port symbol, so the port order does not matter. Control ports not named here keep
       their defaults. */
    static const struct { const char* symbol; float value; } bands[] = {
        { "freq1", 100.0f }, { "gain1", 6.0f }, { "freq2", 500.0f }, { "gain2", -4.0f },
        { "freq3", 2000.0f }, { "gain3", 3.0f }, { "freq4", 8000.0f }, { "gain4", -5.0f },
    };
    static float inL[blockSize], inR[blockSize], outL[blockSize], outR[blockSize];
    static float noiseL[noiseLength], noiseR[noiseLength];
    static LV2_Atom_Sequence control[64];
    static LV2_Atom_Sequence notify[4096];

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, "http://gareus.org/oss/lv2/fil4#stereo");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

    if (plugin == NULL)
    {
        printf ("fil4 is not installed (Debian: x42-plugins); nothing timed\n");
        return 0;
    }

    /* The map and feature structs must outlive the instance, which may keep pointers to them; the
       feature list ends with NULL. */
    LV2_URID_Map map = { NULL, mapUri };
    LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature* features[] = { &mapFeature, NULL };
    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, features);

    if (instance == NULL)
    {
        fprintf (stderr, "fil4 did not instantiate\n");
        return 1;
    }

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    float* values = calloc (numPorts, sizeof (float));
    float* defaults = calloc (numPorts, sizeof (float));
    lilv_plugin_get_port_ranges_float (plugin, NULL, NULL, defaults);

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const char* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        /* A port without a default is reported as NaN, the one value that differs from itself, and
           gets 0 instead. */
        values[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;

        for (size_t b = 0; b < sizeof bands / sizeof bands[0]; ++b)
            if (strcmp (symbol, bands[b].symbol) == 0)
                values[i] = bands[b].value;

        /* Every port is connected before the first run. Those not matched by name, control outputs
           included, each get their own float in values, so that array must stay allocated until
           the instance is freed. */
        if (strcmp (symbol, "inL") == 0)          lilv_instance_connect_port (instance, i, inL);
        else if (strcmp (symbol, "inR") == 0)     lilv_instance_connect_port (instance, i, inR);
        else if (strcmp (symbol, "outL") == 0)    lilv_instance_connect_port (instance, i, outL);
        else if (strcmp (symbol, "outR") == 0)    lilv_instance_connect_port (instance, i, outR);
        else if (strcmp (symbol, "control") == 0) lilv_instance_connect_port (instance, i, control);
        else if (strcmp (symbol, "notify") == 0)  lilv_instance_connect_port (instance, i, notify);
        else                                      lilv_instance_connect_port (instance, i, &values[i]);
    }

    lilv_instance_activate (instance);
    pinkNoise (noiseL, noiseLength, 1);
    pinkNoise (noiseR, noiseLength, 2);

    double best = 1.0e30;
    /* The fastest repetition is kept because other load on the machine can only add time. The
       plugin is not reset in between, so its filter state carries over. */
    for (int repetition = 0; repetition < 7; ++repetition)
    {
        const int blocks = 4000;
        int position = 0;
        const double start = seconds();

        for (int b = 0; b < blocks; ++b)
        {
            memcpy (inL, noiseL + position, sizeof inL);
            memcpy (inR, noiseR + position, sizeof inR);
            /* Wrapping at 47488 keeps a full block readable from any position. After 47104 comes
               47616 % 47488 = 128, so the next pass cuts the noise at different offsets. */
            position = (position + blockSize) % (noiseLength - blockSize);

            control->atom.type = mapUri (NULL, LV2_ATOM__Sequence);
            /* A size covering only the sequence body's header means an empty sequence: no events
               reach the plugin. */
            control->atom.size = sizeof (LV2_Atom_Sequence_Body);
            control->body.unit = 0;
            control->body.pad = 0;
            notify->atom.type = 0;
            /* On entry this tells the plugin how much room follows the atom header. The plugin may
               overwrite it with the size it wrote, so it is set again before each run. */
            notify->atom.size = sizeof notify - sizeof (LV2_Atom);

            lilv_instance_run (instance, blockSize);
        }

        /* Divides by 4000 * 512 = 2,048,000 frames, so 0.1 s would give about 48.8 ns. The input
           copies and atom setup are included. */
        const double nsPerFrame = (seconds() - start) * 1.0e9 / ((double) blocks * blockSize);
        if (nsPerFrame < best)
            best = nsPerFrame;
    }

    printf ("fil4 stereo, four bands: %.2f ns per stereo frame (best of 7 runs of 4000 blocks)\n", best);

    /* The instance goes before the world it came from and before the values its ports point at. */
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (uri);
    lilv_world_free (world);
    free (values);
    free (defaults);
    return 0;
}
