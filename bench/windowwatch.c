// Watches the top-level windows of an X display and prints, as it sees them, when each is mapped, moved or
// resized, and when the program has painted it whole where it stands. What a program draws into its window
// reaches the X server as drawing requests (put image, render, copy), which the DAMAGE extension reports by
// rectangle; the window counts as painted once those rectangles, since it was mapped or last resized, cover all of
// it. The server's own work does not count: the programs measured give their windows no background for the server
// to fill; what a move copies along with the window (reported as one group of rectangles right after the move)
// is the window's content as it was, painted or not; and the whole window reported damaged when this program
// starts watching it is only the extension's way of starting.
//
// One line per event, the time being when this program read it (microseconds since the epoch):
//   map <us> <window> <x> <y> <width> <height>
//   configure <us> <window> <x> <y> <width> <height>   (a move or resize of a mapped window)
//   covered <us> <window>                              (painted whole since its map or last resize)
//   unmap <us> <window>
// Override-redirect windows (menus, tips, drag icons) are left out.
//
// Build: cc -O2 -o windowwatch windowwatch.c -lxcb -lxcb-damage

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

typedef struct {
    xcb_window_t id;
    int16_t x, y;
    uint16_t width, height;
    uint8_t* painted; // one byte a pixel since the last map, move or resize
    long long left;   // pixels not yet painted
    int covered;
    int moved;        // the damage that follows is the move's copy of the window
    int created;      // the first damage group is the one the extension reports as it starts watching
    uint16_t createdSequence;
} Watched;

enum { kMostWindows = 64 };
static Watched g_windows[kMostWindows];
static int g_count;

static long long now_us(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

static Watched* find(xcb_window_t id)
{
    for (int i = 0; i < g_count; ++i) {
        if (g_windows[i].id == id)
            return &g_windows[i];
    }
    return NULL;
}

static void start_over(Watched* w)
{
    free(w->painted);
    w->painted = calloc((size_t)w->width * w->height, 1);
    w->left = (long long)w->width * w->height;
    w->covered = 0;
    w->moved = 0;
}

static void paint(Watched* w, long long at, int x, int y, int width, int height)
{
    if (!w->painted || w->covered)
        return;
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + width > w->width ? w->width : x + width;
    const int y1 = y + height > w->height ? w->height : y + height;
    for (int row = y0; row < y1; ++row) {
        uint8_t* line = w->painted + (size_t)row * w->width;
        for (int column = x0; column < x1; ++column) {
            if (!line[column]) {
                line[column] = 1;
                --w->left;
            }
        }
    }
    if (w->left == 0) {
        w->covered = 1;
        printf("covered %lld %u\n", at, w->id);
    }
}

int main(void)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    // Every damage rectangle too, as "damage <us> <window> <x> <y> <width> <height> level <hex>".
    const int debug = getenv("WINDOWWATCH_DEBUG") != NULL;
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "windowwatch: cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        fprintf(stderr, "windowwatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), NULL));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection))) {
        const long long at = now_us();
        const uint8_t type = event->response_type & 0x7f;
        const int isDamage = damage->first_event + XCB_DAMAGE_NOTIFY == type;
        // A move's copy comes right after its configure event, as one group; anything else ends it.
        for (int i = 0; !isDamage && i < g_count; ++i)
            g_windows[i].moved = 0;
        if (type == XCB_MAP_NOTIFY) {
            const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
            if (map->event == root && !map->override_redirect) {
                Watched* w = find(map->window);
                if (!w && g_count < kMostWindows) {
                    w = &g_windows[g_count++];
                    memset(w, 0, sizeof *w);
                    w->id = map->window;
                    xcb_damage_damage_t handle = xcb_generate_id(connection);
                    w->createdSequence = (uint16_t)xcb_damage_create(connection, handle, map->window,
                                                                     XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
                                             .sequence;
                    w->created = 1;
                }
                if (w) {
                    xcb_get_geometry_reply_t* geometry =
                        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), NULL);
                    if (geometry) {
                        w->x = geometry->x;
                        w->y = geometry->y;
                        w->width = geometry->width;
                        w->height = geometry->height;
                        free(geometry);
                    }
                    start_over(w);
                    printf("map %lld %u %d %d %u %u\n", at, w->id, w->x, w->y, w->width, w->height);
                }
            }
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const xcb_configure_notify_event_t* configure = (const xcb_configure_notify_event_t*)event;
            Watched* w = configure->event == root ? find(configure->window) : NULL;
            if (w && w->painted
                && (configure->x != w->x || configure->y != w->y || configure->width != w->width
                    || configure->height != w->height)) {
                const int resized = configure->width != w->width || configure->height != w->height;
                w->x = configure->x;
                w->y = configure->y;
                w->width = configure->width;
                w->height = configure->height;
                if (resized)
                    start_over(w);
                else
                    w->moved = 1;
                printf("configure %lld %u %d %d %u %u\n", at, w->id, w->x, w->y, w->width, w->height);
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            const xcb_unmap_notify_event_t* unmap = (const xcb_unmap_notify_event_t*)event;
            Watched* w = unmap->event == root ? find(unmap->window) : NULL;
            if (w && w->painted) {
                free(w->painted);
                w->painted = NULL;
                printf("unmap %lld %u\n", at, w->id);
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const xcb_destroy_notify_event_t* destroyed = (const xcb_destroy_notify_event_t*)event;
            Watched* w = destroyed->event == root ? find(destroyed->window) : NULL;
            if (w) {
                free(w->painted);
                *w = g_windows[--g_count];
            }
        } else if (isDamage) {
            const xcb_damage_notify_event_t* notify = (const xcb_damage_notify_event_t*)event;
            Watched* w = find(notify->drawable);
            if (debug)
                printf("damage %lld %u %d %d %u %u level %x\n", at, notify->drawable, notify->area.x, notify->area.y,
                       notify->area.width, notify->area.height, notify->level);
            if (w && w->created && notify->sequence == w->createdSequence) {
                // The last rectangle of a group has no "more" flag. A move seen before it came before the
                // watching started: its copy is not reported.
                w->moved = 0;
                if (!(notify->level & 0x80))
                    w->created = 0;
            } else if (w && w->moved) {
                if (!(notify->level & 0x80))
                    w->moved = 0;
            } else if (w) {
                paint(w, at, notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            }
        }
        free(event);
    }
    return 0;
}
