#pragma once
// What the browser module (tovaro-browser, loaded at first use) gives the client: an
// embedded Chromium view made and driven through plain functions, so that the client
// itself never links the browser engine and a start on the still picture never
// loads it.

#include <QUrl>

#include "paths/Modules.h"

class QWidget;

struct BrowserEngine {
    // Raised with every change to this table.
    static constexpr std::uint32_t kVersion = 1;
    paths::ModuleStamp stamp;

    // A view of the engine inside parent, without a context menu.
    QWidget* (*create)(QWidget* parent);
    void (*load)(QWidget* view, const QUrl& url);
    // A view for files from strangers: an off-the-record profile without script,
    // plugins, storage or downloads, that shows the one file it is loaded with and
    // neither fetches nor navigates to anything else.
    QWidget* (*createLocked)(QWidget* parent);
};

// The module's one exported function.
extern "C" const BrowserEngine* tovaroBrowserEngine();
