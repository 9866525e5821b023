// What the file services' contract suite asks of the platform under test, beside the services themselves:
// a folder of its own for each case, and the states a case needs (a link, a FIFO or a device, a file
// written long ago, a full or read-only disk, a file another program holds open). One fixture is linked per
// backend: filesys_fixture_posix.cpp, filesys_fixture_win32.cpp or filesys_fixture_null.cpp. A state the
// platform cannot make answers 0, and the case says so and is skipped.
#pragma once

#include <string>

struct s_fsplatform {
    const char *name;
    std::string (*newfolder)(); // an empty folder of its own, '/' between folders
    void (*put)(const std::string &path, const std::string &bytes); // a plain file, written now
    int (*makelink)(const std::string &target, const std::string &path);
    std::string (*special)(
        const std::string &folder); // a FIFO made in folder or a device's name; "" when none
    int (*setage)(const std::string &path, int seconds); // path last written seconds ago
    int (*fill)(int on);                                 // the disk under newfolder takes no more while on
    int (*protect)(int on);                              // the disk under newfolder is read-only while on
    // Another program holds path open (reading, sharing as the C library does) from now for milliseconds.
    void (*hold)(const std::string &path, int milliseconds);
    void (*release)(); // waits for the last hold to end
};

extern const s_fsplatform fsplatform;
