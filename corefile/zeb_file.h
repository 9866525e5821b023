// zeb_file: a program's own files, saved so that a crash, a full disk or another copy saving at once never
// leaves a broken one, and read without following a link or waiting on a FIFO or a device. Over the
// platform's file services (filesys.h). Any thread that holds no other save in flight; one line per failure
// through the debug output.
#pragma once

enum {
    ZEB_FILEMISSING = -1, // ZEB_LoadFile: no file at the path; nothing printed
    ZEB_FILEREFUSED = -2, // ZEB_LoadFile: a link, a special file, a failed read; one line printed
};

// Writes size bytes as the file at path: into a temporary file of its own beside it, forced to the disk,
// renamed over the old one, the new entry made durable; temporary files of writers killed a while ago are
// removed first, and an end by signal waits for the write. 1 when the new file stands; 0 after one line
// naming path and why, with the previous file kept whole.
int ZEB_SaveFile(const char *path, const void *data, int size);

// Reads up to size bytes of the regular file at path into buffer: the count read (a longer file gives its
// first size bytes), ZEB_FILEMISSING or ZEB_FILEREFUSED.
int ZEB_LoadFile(const char *path, void *buffer, int size);
