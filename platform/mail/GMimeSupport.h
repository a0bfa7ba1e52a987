#pragma once
// Small helpers for the GMime objects that reading and building messages use.
// Include before any Qt header: GLib's headers use names that Qt defines as macros.

#include <gmime/gmime.h>

#include <QByteArray>
#include <memory>

namespace mail {

template <typename T>
struct GObjectUnref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};

// Owns one reference to a GObject.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

// The bytes a memory stream holds.
inline QByteArray streamBytes(GMimeStream* stream) {
    GByteArray* arr = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return arr ? QByteArray(reinterpret_cast<const char*>(arr->data), qsizetype(arr->len))
               : QByteArray();
}

}  // namespace mail
