// Temporary trees and images for the corefile tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corefile_local.h"

std::string fixture_tempdir();
void fixture_write(const std::string &path, const std::string &bytes);
std::string fixture_read(const std::string &path);
std::string fixture_bytes(size_t count, int seed); // count bytes of a repeatable pattern
// Packs dir into image with the corepack tool; with append, appends to the existing host file image.
void fixture_pack(const std::string &dir, const std::string &image, bool append = false);
void fixture_put32(std::string &out, uint32_t value);

// Every test starts with nothing mounted and closes what it mounted.
class CorefileTest : public testing::Test {
  protected:
    void SetUp() override { root = fixture_tempdir(); }
    void TearDown() override { corefile_closeimage(); }
    // Mounts quietly; returns the mount's result and keeps what it printed in output.
    int mount(const std::string &name, int type);
    std::string root;
    std::string output;
};
