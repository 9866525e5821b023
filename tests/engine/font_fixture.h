// font_fixture: font pictures made in memory, letter i a solid block whose blue byte is 10 + i, and where
// the text calls should put each letter.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "image_fixture.h"

namespace imagetest
{

const uint32_t MARKER = 0xFFFFFFFF, KEY = 0xFFFF00FF;

inline uint32_t LetterColour(int i) { return 0xFF204000u | (uint32_t)(10 + i); }

// A font picture of letter 0 (one column) and letters 1 ... of the given widths, height rows of letters
// below the marker row; markers stand above the first column of letters 2 onwards.
inline std::vector<uint8_t> FontTga(const std::vector<int> &widths, int height)
{
    std::vector<int> owner(1, 0);
    for (size_t i = 0; i < widths.size(); i++)
        owner.insert(owner.end(), widths[i], (int)i + 1);
    int w = (int)owner.size();
    std::vector<uint32_t> px((size_t)w * (height + 1));
    for (int x = 0; x < w; x++) {
        bool marker = owner[x] >= 2 && owner[x - 1] != owner[x];
        px[x] = marker ? MARKER : KEY;
        for (int y = 1; y <= height; y++)
            px[(size_t)y * w + x] = LetterColour(owner[x]);
    }
    return tga32(w, height + 1, px);
}

// 96 letters, widths 2 ... 5.
inline std::vector<int> FullWidths()
{
    std::vector<int> widths;
    for (int i = 1; i < 96; i++)
        widths.push_back(2 + i % 4);
    return widths;
}

struct Segment {
    int letter, x, width;
    bool operator==(const Segment &o) const { return letter == o.letter && x == o.x && width == o.width; }
};

inline std::ostream &operator<<(std::ostream &os, const Segment &s)
{
    return os << "{" << s.letter << " at " << s.x << " w " << s.width << "}";
}

// Where ZEB_DrawText puts each letter of text from pen x: one segment per drawn letter.
inline std::vector<Segment> Layout(const s_font &f, const std::string &text, int pen, bool spacedspace)
{
    std::vector<Segment> out;
    for (unsigned char c : text) {
        int i = c - 31;
        if (i < 0 || i > 93 || i >= f.numletters)
            continue;
        if (i >= 1 && f.widths[i] > 0)
            out.push_back({i, pen, f.widths[i]});
        pen += f.widths[i] + ((i != 1 || spacedspace) ? f.spacing : 0);
    }
    return out;
}

// The font tests' fixture: graphics flushed around each test, fonts loaded from files it writes.
class FontFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        printed([] { ZEB_FlushGraphics(); });
    }
    void TearDown() override
    {
        printed([] { ZEB_FlushGraphics(); });
    }
    std::string load(const std::string &name, const std::vector<uint8_t> &file, s_font *font)
    {
        writeFile(name, file);
        std::string n = name;
        return printed([&] { ZEB_InitFont(&n[0], font); });
    }
    s_font font = {}, other = {};
};

} // namespace imagetest
