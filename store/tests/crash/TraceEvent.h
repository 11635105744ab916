#pragma once
// One entry of the file trace written by FileTraceShim: this header, then
// the file's path under the traced folder (empty for the folder itself), the
// other path (the target of a rename), then `size` bytes written.
#include <stdint.h>

enum {
    kTraceCreate = 1,     // the file came into being (empty)
    kTraceWrite = 2,      // size bytes at offset
    kTraceTruncate = 3,   // cut (or grown) to offset bytes
    kTraceSync = 4,       // the file's data reached the disk
    kTraceSyncFolder = 5, // the folder's entries reached the disk
    kTraceUnlink = 6,     // a file, or an empty folder, removed
    kTraceRename = 7,     // name -> other
    kTraceMkdir = 8,      // a folder came into being (empty)
};

struct TraceEvent {
    uint32_t kind;
    uint32_t nameLength;
    uint32_t otherLength;
    uint32_t unused;
    int64_t offset;
    uint64_t size;
};
