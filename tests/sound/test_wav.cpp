// WAV files: files written by sox load with the right fields and samples, files saved by the engine
// read back in sox, and every rejection prints its line. All through a mounted directory tree.
#include "soundtest.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

// The path is relative to the working directory. sox and the file helpers reach a file as
// wav_res/name, while the loader and Soundsystem_SaveSound get the bare name and find it through
// the mount made in SetUp.
static const char *WAVDIR = "wav_res";

// Collects standard output only. A command whose error messages matter has to end in 2>&1, as the
// one in wavtest_sox does.
static std::string wavtest_run(const std::string &command)
{
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[256];
    // fgets hands over at most 255 characters, so a longer line arrives in pieces that the append
    // joins again.
    while (fgets(chunk, sizeof chunk, pipe))
        output += chunk;
    pclose(pipe);
    return output;
}

static std::string wavtest_path(const std::string &name) { return std::string(WAVDIR) + "/" + name; }

static std::vector<uint8_t> wavtest_read(const std::string &path)
{
    // A file that cannot be opened gives an empty vector, so callers assert the size before they
    // index or compare.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void wavtest_write(const std::string &name, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(wavtest_path(name), std::ios::binary);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// sox makes a tone file with the given format options in the mounted directory.
static void wavtest_sox(const std::string &name, const std::string &format, const std::string &seconds)
{
    // The two tones give the channels of a stereo file different contents, so swapped channels
    // would show in a comparison.
    std::string command =
        "sox -n " + format + " " + wavtest_path(name) + " synth " + seconds + " sine 440 sine 660 2>&1";
    // With 2>&1 in the command, a mere warning from sox fails this too. A failed ASSERT leaves
    // only this helper, which must return void for it, and the calling test runs on.
    ASSERT_EQ(wavtest_run(command), "") << command;
}

class WavFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The directory may be there from an earlier test. mkdir then just fails, and the files in
        // it are overwritten as their names come up again.
        mkdir(WAVDIR, 0755);
        // gtest allows one stdout capture at a time, so this one must end before load() begins its
        // own.
        testing::internal::CaptureStdout();
        corefile_mountimage(WAVDIR, 2);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // s.data must be null or a block that free() accepts. Null after a refused file is fine,
        // since free ignores it.
        free(s.data);
        corefile_closeimage();
    }
    // Loads name; the loader's output goes to log.
    int load(const std::string &name)
    {
        // The previous sound is released first, so tests can call load() in a loop. A test that
        // still needs the old samples has to set s.data to null beforehand.
        free(s.data);
        s = {};
        testing::internal::CaptureStdout();
        int loaded = Soundsystem_LoadWAV(name.c_str(), &s);
        log = testing::internal::GetCapturedStdout();
        return loaded;
    }
    s_sound s = {};
    std::string log;
};

TEST_F(WavFiles, SoxFilesLoadWithTheirFieldsAndSamples)
{
    // size is rate × seconds × channels × bytes per sample: the third case has 11025 × 0.2 = 2205
    // samples of 2 bytes, 4410 in all.
    struct Case {
        const char *format, *seconds;
        int channels, bits, frequency, size;
    } cases[] = {
        {"-r 44100 -c 2 -b 16 -e signed-integer", "1", 2, 16, 44100, 44100 * 4},
        {"-r 22050 -c 1 -b 8 -e unsigned-integer", "0.5", 1, 8, 22050, 11025},
        {"-r 11025 -c 1 -b 16 -e signed-integer", "0.2", 1, 16, 11025, 2205 * 2},
        {"-r 8000 -c 2 -b 8 -e unsigned-integer", "0.1", 2, 8, 8000, 800 * 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        wavtest_sox("tone.wav", c.format, c.seconds);
        ASSERT_EQ(load("tone.wav"), 1) << log;
        EXPECT_EQ(log, "");
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.frequency, c.frequency);
        EXPECT_EQ(s.size, c.size);
        // length counts the samples of all channels together, not frames: one second of 16-bit
        // stereo at 44100 Hz has 176400 / 2 = 88200.
        EXPECT_EQ(s.length, c.size / (c.bits / 8));
        // sox's own decoding of the same file gives the same sample bytes.
        wavtest_run("sox " + wavtest_path("tone.wav") + " -t raw " + wavtest_path("tone.raw"));
        std::vector<uint8_t> raw = wavtest_read(wavtest_path("tone.raw"));
        // The sizes must agree before memcmp runs, or it could read past the shorter buffer.
        ASSERT_EQ((int)raw.size(), s.size);
        EXPECT_EQ(memcmp(raw.data(), s.data, raw.size()), 0);
    }
}

TEST_F(WavFiles, SavedFileReadsBackInSoxAndInTheLoader)
{
    // blockalign is the bytes of one frame, channels × bytes per sample: 2 × 2 = 4 and 1 × 1 = 1.
    struct Case {
        const char *format;
        int blockalign;
    } cases[] = {
        {"-r 44100 -c 2 -b 16 -e signed-integer", 4},
        {"-r 22050 -c 1 -b 8 -e unsigned-integer", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        wavtest_sox("tone.wav", c.format, "0.3");
        ASSERT_EQ(load("tone.wav"), 1);
        // This copies the record, not the samples: loaded.data and s.data point to the same block
        // until s gives it up below.
        s_sound loaded = s;
        EXPECT_EQ(Soundsystem_SaveSound("saved.wav", &loaded), 1);
        std::string saved = wavtest_path("saved.wav");
        EXPECT_EQ(wavtest_run("soxi -r " + saved), std::to_string(loaded.frequency) + "\n");
        EXPECT_EQ(wavtest_run("soxi -c " + saved), std::to_string(loaded.channels) + "\n");
        EXPECT_EQ(wavtest_run("soxi -b " + saved), std::to_string(loaded.bits) + "\n");
        // soxi -s counts samples per channel, hence the division: 0.3 s of stereo at 44100 Hz has
        // length 26460 and soxi prints 13230.
        EXPECT_EQ(wavtest_run("soxi -s " + saved), std::to_string(loaded.length / loaded.channels) + "\n");
        std::vector<uint8_t> file = wavtest_read(saved);
        ASSERT_EQ((int)file.size(), 44 + loaded.size);
        // The field is little-endian. The top byte is widened to unsigned before its shift,
        // because as an int a value from 128 up would reach the sign bit.
        uint32_t bytespersecond = file[28] | file[29] << 8 | file[30] << 16 | (uint32_t)file[31] << 24;
        EXPECT_EQ(bytespersecond, (uint32_t)(loaded.frequency * c.blockalign));
        EXPECT_EQ(file[32] | file[33] << 8, c.blockalign);
        // Ownership passes to loaded here. Without this line load() would free the block that is
        // compared and freed through loaded further down.
        s.data = nullptr;
        ASSERT_EQ(load("saved.wav"), 1);
        EXPECT_EQ(s.channels, loaded.channels);
        EXPECT_EQ(s.bits, loaded.bits);
        EXPECT_EQ(s.frequency, loaded.frequency);
        EXPECT_EQ(s.size, loaded.size);
        EXPECT_EQ(s.length, loaded.length);
        EXPECT_EQ(memcmp(s.data, loaded.data, (size_t)s.size), 0);
        free(loaded.data);
    }
}

// A canonical 16-bit stereo file of sox, changed at one place.
static std::vector<uint8_t> wavtest_variant(const std::string &name, void (*change)(std::vector<uint8_t> &))
{
    // 0.01 s makes 441 frames, 1764 data bytes after a 44-byte header. The change functions count
    // on that layout, with "fmt " at byte 12 and "data" at byte 36.
    wavtest_sox(name, "-r 44100 -c 2 -b 16 -e signed-integer", "0.01");
    std::vector<uint8_t> bytes = wavtest_read(wavtest_path(name));
    // The change may also shorten, lengthen or empty the vector; whatever it leaves becomes the
    // whole file.
    change(bytes);
    wavtest_write(name, bytes);
    return bytes;
}

TEST_F(WavFiles, RejectionsPrintTheirLines)
{
    // The log is compared in full, so an empty string means a refusal without any message. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char *name, *log;
        void (*change)(std::vector<uint8_t> &);
    } cases[] = {
        {"riff.wav", "No WAV file", [](std::vector<uint8_t> &b) { memcpy(&b[0], "RIFX", 4); }},
        {"wave.wav", "No WAV file", [](std::vector<uint8_t> &b) { memcpy(&b[8], "AVI ", 4); }},
        {"fmt.wav", "", [](std::vector<uint8_t> &b) { memcpy(&b[12], "JUNK", 4); }},
        {"float.wav", "Not PCM signed", [](std::vector<uint8_t> &b) { b[20] = 3; }},
        {"data.wav", "", [](std::vector<uint8_t> &b) { memcpy(&b[36], "fact", 4); }},
        {"list.wav", "",
         [](std::vector<uint8_t> &b) {
             // A well-formed 12-byte chunk moves "data" from byte 36 to byte 48. The test pins
             // that the loader refuses such a file rather than searching on for the data chunk.
             const uint8_t list[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
             b.insert(b.begin() + 36, list, list + sizeof list);
         }},
        {"bits.wav", "WAV bits per sample below 8: 4\n", [](std::vector<uint8_t> &b) { b[34] = 4; }},
        {"nobits.wav", "WAV bits per sample below 8: 0\n", [](std::vector<uint8_t> &b) { b[34] = 0; }},
        {"short.wav", "WAV header cut short: 30 bytes\n", [](std::vector<uint8_t> &b) { b.resize(30); }},
        {"tiny.wav", "No WAV file", [](std::vector<uint8_t> &b) { b.resize(10); }},
        {"empty.wav", "No WAV file", [](std::vector<uint8_t> &b) { b.clear(); }},
        {"mute.wav", "WAV with 0 channels: 1 to 8 are played\n", [](std::vector<uint8_t> &b) { b[22] = 0; }},
        {"many.wav", "WAV with 9 channels: 1 to 8 are played\n", [](std::vector<uint8_t> &b) { b[22] = 9; }},
        {"still.wav", "WAV rate 0 Hz: 1000 to 768000 Hz are played\n",
         [](std::vector<uint8_t> &b) { memset(&b[24], 0, 4); }},
        {"slow.wav", "WAV rate 999 Hz: 1000 to 768000 Hz are played\n",
         [](std::vector<uint8_t> &b) {
             // 999 is 0x03E7, stored as E7 03 00 00, one below the lowest rate accepted.
             b[24] = 999 & 0xff;
             b[25] = 999 >> 8;
             b[26] = b[27] = 0;
         }},
        {"fast.wav", "WAV rate 4294967295 Hz: 1000 to 768000 Hz are played\n",
         [](std::vector<uint8_t> &b) { memset(&b[24], 0xff, 4); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wavtest_variant(c.name, c.change);
        EXPECT_EQ(load(c.name), 0);
        EXPECT_EQ(log, c.log);
        // load() starts from a zeroed record, so after a refusal there must be no samples for the
        // caller to free.
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(s.size, 0);
        EXPECT_EQ(s.length, 0);
    }
}

TEST_F(WavFiles, SoxFloatAndExtensibleFilesAreNotPcm)
{
    // sox marks the first file with the float format code and the 24-bit one as extensible. The
    // second is therefore refused although its samples are signed integers.
    const char *formats[] = {"-r 44100 -c 1 -b 32 -e floating-point",
                             "-r 44100 -c 2 -b 24 -e signed-integer"};
    for (const char *format : formats) {
        SCOPED_TRACE(format);
        wavtest_sox("other.wav", format, "0.01");
        EXPECT_EQ(load("other.wav"), 0);
        EXPECT_EQ(log, "Not PCM signed");
        EXPECT_EQ(s.data, nullptr);
    }
}

TEST_F(WavFiles, MissingFileFailsQuietly)
{
    EXPECT_EQ(load("no_such_sound.wav"), 0);
    EXPECT_EQ(log, "");
    EXPECT_EQ(s.data, nullptr);
}

TEST_F(WavFiles, DataSizeBeyondTheFileTakesTheBytesPresent)
{
    std::vector<uint8_t> bytes = wavtest_variant("long.wav", [](std::vector<uint8_t> &b) {
        // The data size field becomes 0x7FFFFFFF, far more than the 1764 bytes that follow the
        // header. The loader has to cut it to those, which gives a length of 882.
        b[40] = b[41] = b[42] = 0xff;
        b[43] = 0x7f;
    });
    ASSERT_EQ(load("long.wav"), 1);
    EXPECT_EQ(s.size, (int)bytes.size() - 44);
    EXPECT_EQ(s.length, s.size / 2);
    EXPECT_EQ(memcmp(s.data, bytes.data() + 44, (size_t)s.size), 0);
}

TEST_F(WavFiles, LoadSoundFindsWavNamesInAnyCase)
{
    soundtest_nodevice();
    testing::internal::CaptureStdout();
    Soundsystem_Init(44100, 16, 2);
    // The file on disk is all lower case and the name asked for below is mixed, so both the lookup
    // and the choice of the WAV loader must ignore case.
    wavtest_sox("kaztheme.wav", "-r 22050 -c 1 -b 16 -e signed-integer", "0.1");
    s_sound theme;
    // Called directly and not through load(), whose own capture would clash with the one still
    // open here.
    Soundsystem_LoadSound("KazTheme.Wav", &theme);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Loading sound KazTheme.Wav\n"), std::string::npos);
    EXPECT_EQ(theme.length, 2205);
    // The step has 8 fraction bits: 22050 Hz played at 44100 Hz advances half a sample per output
    // frame, 0.5 × 256 = 128.
    EXPECT_EQ(theme.step, 128u);
    EXPECT_EQ(theme.volume, 255);
    EXPECT_EQ(theme.panning, 128);
    Soundsystem_DeleteSound(&theme);
    Soundsystem_CloseAudio();
}

// The mixer's positions hold 2^24 - 1 samples in 32 bits with 8 fraction bits; a longer file would play
// only its length modulo 2^24, so it is refused. The shorter one plays to its very end.
TEST(WavMemory, LengthBeyondTheMixersPositionsIsRefused)
{
    soundtest_nodevice();
    testing::internal::CaptureStdout();
    Soundsystem_Init(44100, 16, 1);
    testing::internal::GetCapturedStdout();
    // The longest length accepted, the first one refused, and one that modulo 2^24 would pass for
    // a single second of 44100 samples.
    for (uint32_t samples : {(1u << 24) - 1, 1u << 24, (1u << 24) + 44100}) {
        SCOPED_TRACE(samples);
        s_sound w = {};
        w.channels = 1;
        w.bits = 8;
        w.frequency = 44100;
        w.length = (int32_t)samples;
        w.size = (int32_t)samples;
        // 128 is silence in unsigned 8-bit samples. Only the last sample differs, so sound in the
        // output can come from nowhere else.
        std::vector<uint8_t> data(samples, 128);
        data[samples - 1] = 255;
        w.data = data.data();
        int bytes = 0;
        uint8_t *file = Soundsystem_BuildWAV(&w, &bytes);
        ASSERT_NE(file, nullptr);
        s_sound s = {};
        testing::internal::CaptureStdout();
        int loaded = Soundsystem_LoadWAVFromMemory(file, bytes, &s);
        std::string log = testing::internal::GetCapturedStdout();
        // The file image goes before the sound is played, so s.data has to be a block of its own;
        // it is freed separately at the end.
        free(file);
        if (samples < (1u << 24)) {
            ASSERT_EQ(loaded, 1);
            EXPECT_EQ(log, "");
            EXPECT_EQ(s.length, (int32_t)samples);
            s.step = soundsystem_step(44100, 1);
            s.volume = 255;
            Soundsystem_PlaySound(&s, 0);
            // Starting 2048 samples before the end makes the last sample fall on the last frame of
            // one mixed buffer. The end position, 16777215 × 256 = 4294967040, still fits 32 bits;
            // one sample more would be 2^32.
            s.position = ((uint64_t)samples - 2048) << 8;
            std::vector<int> out = soundtest_mix();
            EXPECT_GT(out[2047], 0); // the last sample is heard
            // The sound does not loop, so the mixer must drop it within this same buffer. Only
            // then may its samples be freed below.
            EXPECT_EQ(s.playing, 0);
            EXPECT_EQ(soundsystem.numactive, 0);
            free(s.data);
        } else {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(log,
                      "WAV of " + std::to_string(samples) + " samples: the mixer plays at most 16777215\n");
            EXPECT_EQ(s.data, nullptr);
            EXPECT_EQ(s.length, 0);
        }
    }
    Soundsystem_CloseAudio();
}

TEST(WavMemory, BuildWritesTheCanonicalHeader)
{
    s_sound s = {};
    uint8_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s.channels = 2;
    s.bits = 16;
    s.frequency = 44100;
    s.size = 8;
    s.length = 4;
    s.data = samples;
    int bytes = 0;
    uint8_t *file = Soundsystem_BuildWAV(&s, &bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(bytes, 52);
    // The RIFF size is the file less its first 8 bytes, 52 - 8 = 44. The rate 44100 is 0xAC44, and
    // the bytes per second, 44100 × 4 = 176400, are 0x2B110, both stored low byte first.
    const uint8_t header[44] = {'R', 'I', 'F', 'F', 44, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0x44, 0xac, 0,   0,   0x10, 0xb1,
                                2,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  8,    0,   0,   0};
    EXPECT_EQ(memcmp(file, header, 44), 0);
    EXPECT_EQ(memcmp(file + 44, samples, 8), 0);
    free(file);
}
