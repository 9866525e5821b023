// filesys_null: the null file services' table, for tests: files, folders, links and special files put in
// memory, the clock their ages count on, the room the "disk" has and folders made read-only. Paths are
// taken as written; "/" and "." always stand as folders. Game thread only.
#pragma once

#include <cstddef>

void filesys_nullreset(); // empties the table, sets the clock to 0 and the room to no limit
// Puts an entry of kind (FILESYS_FILE with size bytes, FILESYS_FOLDER, FILESYS_OTHER as a FIFO would be,
// FILESYS_LINK naming the target bytes) at path, last written at the clock's time now; 1 when it fits.
int filesys_nullput(const char *path, int kind, const void *bytes, size_t size);
void filesys_nullpass(int seconds); // moves the clock on
void filesys_nullroom(long bytes);  // bytes the files may take in all from now, -1 for no limit
void filesys_nullreadonly(const char *folder, int on); // no entry made, removed or renamed in it while on
// The bytes of the file at path and their count; null when no regular file stands there.
const unsigned char *filesys_nullbytes(const char *path, size_t *size);
