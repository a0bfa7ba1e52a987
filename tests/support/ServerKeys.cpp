/*
 * Turns X keysyms into keycodes and has the X server play them as presses and releases on its core
 * keyboard. pressServerKeys() opens a connection of its own, finds the keycodes, sends the
 * presses, waits for the window manager and then sends the releases. The key request is laid out
 * by hand and goes through libxcb's generic send call. The wait asks the manager about a small
 * unmapped window, and its answer shows that the key events before it were handled.
 */
#include "support/ServerKeys.h"

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

// The test extension's one request that matters here, as the server reads it: a key going
// down or up, at once, on the core keyboard.
constexpr std::uint8_t kFakeInput = 2;
struct FakeInputRequest {
    // libxcb fills in both opcodes and the length as it sends the request, so these zeros never
    // reach the server.
    std::uint8_t majorOpcode = 0;
    std::uint8_t minorOpcode = kFakeInput;
    std::uint16_t length = 0;
    std::uint8_t type = 0;
    std::uint8_t detail = 0;
    std::uint8_t pad0[2] = {};
    std::uint32_t time = XCB_CURRENT_TIME;
    xcb_window_t root = XCB_NONE;
    std::uint8_t pad1[8] = {};
    std::int16_t rootX = 0;
    std::int16_t rootY = 0;
    std::uint8_t pad2[7] = {};
    std::uint8_t deviceId = 0;
};
static_assert(sizeof(FakeInputRequest) == 36, "the request is nine words long");

// libxcb keeps its own index for the extension in the second field, so the object cannot be const
// and the calls here share it.
xcb_extension_t testExtension = {"XTEST", 0};

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Searches key by key, so the lowest keycode with the keysym in any column wins. The column is not
// reported: a keysym found only in a shifted column gives the bare key, and the caller must list
// the modifier too. With min_keycode 8 and 7 keysyms per key, index 15 is keycode 10.
xcb_keycode_t keycodeOf(xcb_connection_t* c, std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr),
        &std::free);
    if (!map) throw std::runtime_error("the X server gave no keyboard map");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perKey = map->keysyms_per_keycode;
    for (int key = 0; key < count; ++key)
        for (int i = 0; i < perKey; ++i)
            if (syms[key * perKey + i] == keysym) return xcb_keycode_t(setup->min_keycode + key);
    throw std::runtime_error("no key on the X server's keyboard gives keysym " +
                             std::to_string(keysym));
}

void fakeKey(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key) {
    FakeInputRequest request;
    request.type = type;
    request.detail = key;
    // xcb_send_request() uses the two entries before the pointer it is given, so the request sits
    // at index 2. Index 3 is for padding and stays empty, as 36 bytes are a multiple of 4.
    iovec parts[4] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    const xcb_protocol_request_t shape = {2, &testExtension, kFakeInput, 1};
    const xcb_void_cookie_t cookie = {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &shape)};
    // The check waits for the server's verdict, null on success. The error is ours to free, so its
    // code is read first.
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        const int code = error->error_code;
        std::free(error);
        throw std::runtime_error("the X server refused a key: error " + std::to_string(code));
    }
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    if (!reply) throw std::runtime_error(std::string("the X server gave no atom ") + name);
    return reply->atom;
}

// Waits until the window manager has handled everything the server sent it so far: it
// handles its events in order, and a question asked now (the frame a window would get)
// is answered after them.
void waitForWindowManager(xcb_connection_t* c) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The probe is never mapped, so it takes no focus from the window the keys are meant for. It
    // selects property changes at its creation, so the answer cannot slip by.
    const xcb_window_t probe = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ask = {};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = probe;
    ask.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < 30000) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c),
                                                                         &std::free);
        if (!event) {
            QThread::msleep(5);
            continue;
        }
        // The top bit only marks an event that another client sent, so it is masked off before the
        // comparison.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            answered = change->window == probe && change->atom == extents;
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    if (!answered) throw std::runtime_error("the window manager did not answer");
}

}  // namespace

void pressServerKeys(const QList<std::uint32_t>& keysyms) {
    Connection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get())) throw std::runtime_error("no X server to press keys on");
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c.get(), &testExtension);
    if (!ext || !ext->present) throw std::runtime_error("the X server has no test extension");
    QList<xcb_keycode_t> keys;
    // The keycodes are all looked up before the first press, so a missing keysym throws while no
    // key is down.
    for (const std::uint32_t sym : keysyms) keys.append(keycodeOf(c.get(), sym));
    // Each request is checked, so each has been handled when the next goes; and the
    // keys are let go only after the window manager has acted on them, as a person's
    // fingers leave the keys well after the manager had them.
    for (const xcb_keycode_t key : keys) fakeKey(c.get(), XCB_KEY_PRESS, key);
    waitForWindowManager(c.get());
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        fakeKey(c.get(), XCB_KEY_RELEASE, *key);
}

}  // namespace testing_support
