// Output driver: start-up checks and messages, the silent program without a device, and the real output
// path on SDL's file-writing driver, where the theme must come out of the device mixed as the mixer says.
#include "soundtest.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>

static const char *DEVICEFILE = "device_output.raw";

// SDL's disk driver: every buffer the device plays is appended to file, one every delay milliseconds.
static void devicetest_disk(const char *file, const char *delay)
{
    // SDL reads these when the audio opens, so the call must come before Soundsystem_Init or
    // audiodriver_init. The final 1 overwrites what soundtest_nodevice or an earlier test has set.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file, 1);
    setenv("SDL_DISKAUDIODELAY", delay, 1);
}

// Decodes low byte first; without the uint8_t casts a negative char would sign-extend over the
// high byte. An odd last byte is dropped and a file that cannot be opened gives an empty vector,
// so the file can be polled while the device is still writing it.
static std::vector<int16_t> devicetest_samples(const char *file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (int16_t)(uint16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
    return samples;
}

// The logged buffer size is 2048 frames * channels * 2 bytes, 8192 for stereo, while
// soundsystem.buffersize is twice that. Closing has to reset the driver variables checked at the
// end of a row, as the next row starts up again in the same process.
TEST(AudioDriver, StartUpPrintsTheFormatAndTheSteps)
{
    struct Case {
        unsigned channels;
        const char *log;
        int outchannels, buffersize;
    } cases[] = {
        {2,
         "sample size: 4\nbuffer size: 8192\nopen waveout\nAUDIO: opening audio device succesful!\n"
         "open wav-buffers\naudiodriver inited\nsoundsystem bufferlength = 2048\n",
         2, 2 * 2048 * 4},
        {1,
         "sample size: 2\nbuffer size: 4096\nopen waveout\nAUDIO: opening audio device succesful!\n"
         "open wav-buffers\naudiodriver inited\nsoundsystem bufferlength = 2048\n",
         1, 1 * 2048 * 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channels);
        devicetest_disk("/dev/null", "5");
        testing::internal::CaptureStdout();
        EXPECT_EQ(Soundsystem_Init(44100, 16, c.channels), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        EXPECT_EQ(soundsystem.channels, c.outchannels);
        EXPECT_EQ(soundsystem.bits, 16);
        EXPECT_EQ(soundsystem.bufferlength, 2048);
        EXPECT_EQ(soundsystem.buffersize, c.buffersize);
        EXPECT_EQ(g_num_prep_buffers, 4);
        EXPECT_NE(g_audio_buffer, nullptr);
        Soundsystem_CloseAudio();
        EXPECT_EQ(g_audio_buffer, nullptr);
        EXPECT_EQ(g_waveout_opened, 0);
        EXPECT_EQ(g_num_prep_buffers, 0);
        EXPECT_EQ(soundsystem.outputbuffer, nullptr);
    }
}

// A working disk driver is selected, so it is the arguments that keep anything from opening, not
// the want of a device. Unsupported bits return 0, but rate 0 returns 1 without opening anything.
// The driver is then closed with nothing open.
TEST(AudioDriver, OddBitsAndRateZeroOpenNothing)
{
    devicetest_disk("/dev/null", "5");
    struct Case {
        unsigned rate, bits;
        int result;
    } cases[] = {{44100, 24, 0}, {44100, 0, 0}, {0, 16, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits");
        testing::internal::CaptureStdout();
        EXPECT_EQ(audiodriver_init(c.rate, c.bits, 2048, 2), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(g_audio_buffer, nullptr);
        EXPECT_EQ(g_waveout_opened, 0);
        audiodriver_close();
    }
}

// A short theme: 3000 stereo frames whose left channel starts loud, and a different right channel that
// the single-sample rule leaves unheard.
static std::vector<int16_t> devicetest_theme()
{
    // At j = 0 both cosines are 1, so the left channel starts at 11000 and a search for the first
    // non-zero sample finds the theme's exact start. 3000 frames are no multiple of 2048, so loop
    // joins fall inside buffers.
    std::vector<int16_t> samples;
    for (int j = 0; j < 3000; j++) {
        double t = j / 44100.0;
        double left = 8000 * cos(2 * M_PI * 220 * t) + 3000 * cos(2 * M_PI * 277.18 * t + 0.5 * j / 3000);
        samples.push_back((int16_t)lround(left));
        samples.push_back((int16_t)lround(-0.5 * left + 1234));
    }
    return samples;
}

static void devicetest_writetheme(const std::string &dir, const std::vector<int16_t> &samples)
{
    // The record only borrows the vector's samples, so it must not go to Soundsystem_DeleteSound.
    // length counts the samples of both channels, 6000 for 3000 frames, and size their bytes,
    // 12000. The built file image is this function's to free.
    s_sound s = {};
    s.channels = 2;
    s.bits = 16;
    s.frequency = 44100;
    s.size = (int)samples.size() * 2;
    s.length = (int)samples.size();
    s.data = (void *)samples.data();
    int bytes = 0;
    uint8_t *file = Soundsystem_BuildWAV(&s, &bytes);
    std::ofstream(dir + "/kaztheme.wav", std::ios::binary).write((const char *)file, bytes);
    free(file);
}

// The driver's own start returns 0, but Soundsystem_Init returns 1 all the same, so the program
// goes on and sounds can still be loaded and listed.
TEST(AudioDriver, WithoutADeviceTheProgramStaysSilentAndGoesOn)
{
    soundtest_nodevice();
    testing::internal::CaptureStdout();
    EXPECT_EQ(audiodriver_init(44100, 16, 2048, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "sample size: 4\nbuffer size: 8192\nopen waveout\nopen wav-buffers\n"
              "AUDIO: error opening audio buffer\n");
    EXPECT_EQ(g_audio_buffer, nullptr);
    EXPECT_EQ(g_waveout_opened, 0);
    fillnextbuffer();

    const std::string dir = "quiet_res";
    mkdir(dir.c_str(), 0755);
    devicetest_writetheme(dir, devicetest_theme());
    testing::internal::CaptureStdout();
    // LoadSound finds kaztheme.wav through this mount, so it must come first.
    corefile_mountimage(dir.c_str(), 2);
    EXPECT_EQ(Soundsystem_Init(44100, 16, 2), 1);
    s_sound theme;
    Soundsystem_SetMasterVolume(256);
    Soundsystem_LoadSound("kaztheme.wav", &theme);
    Soundsystem_PlaySound(&theme, 1);
    std::string log = testing::internal::GetCapturedStdout();
    corefile_closeimage();
    EXPECT_EQ(theme.length, 6000);
    EXPECT_NE(log.find("AUDIO: error opening audio buffer\n"), std::string::npos);
    EXPECT_NE(log.find("soundsystem bufferlength = 2048\n"), std::string::npos);
    EXPECT_EQ(soundsystem.numactive, 1);
    EXPECT_EQ(theme.playing, 1);
    Soundsystem_DeleteSound(&theme);
    Soundsystem_CloseAudio();
}

TEST(AudioDriver, GetBufferHandsOutARingSlot)
{
    devicetest_disk("/dev/null", "5");
    testing::internal::CaptureStdout();
    Soundsystem_Init(44100, 16, 2);
    testing::internal::GetCapturedStdout();
    void *slot = nullptr;
    int size = 0;
    EXPECT_EQ(audiodriver_getbuffer(&slot, &size), 1);
    EXPECT_EQ(audiodriver_getbuffer(nullptr, nullptr), 1);
    EXPECT_EQ(size, 8192);
    EXPECT_EQ(g_buffer_waiting, 1);
    // The device plays on while the test runs, so which of the four slots comes is not fixed; only
    // a multiple of 8192 inside the ring is required.
    ptrdiff_t offset = (uint8_t *)slot - g_audio_buffer;
    EXPECT_EQ(offset % 8192, 0);
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 4 * 8192);
    audiodriver_submitbuffer();
    EXPECT_EQ(g_buffer_waiting, 0);
    Soundsystem_CloseAudio();
}

// Frames of the device output from the first sound on; empty until 8 buffers of it have been played.
static size_t devicetest_firstsound(const std::vector<int16_t> &out)
{
    // i / 2 turns a sample index into a frame index. If all is silent the result is out.size(),
    // twice the frame count, so the caller's first + wanted cannot be reached.
    for (size_t i = 0; i < out.size(); i++)
        if (out[i])
            return i / 2;
    return out.size();
}

TEST(AudioDriver, DeviceOutputHoldsTheThemeMixedAndLooping)
{
    const std::string dir = "device_res";
    mkdir(dir.c_str(), 0755);
    std::vector<int16_t> theme = devicetest_theme();
    devicetest_writetheme(dir, theme);
    remove(DEVICEFILE);
    devicetest_disk(DEVICEFILE, "2");

    testing::internal::CaptureStdout();
    corefile_mountimage(dir.c_str(), 2);
    s_sound kaz;
    Soundsystem_Init(44100, 16, 2);
    Soundsystem_SetMasterVolume(256);
    Soundsystem_LoadSound("kaztheme.wav", &kaz);
    Soundsystem_PlaySound(&kaz, 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(kaz.length, 6000);

    // Wait until the device has played eight buffers of the theme; give up after a long while.
    const size_t wanted = 8 * 2048;
    std::vector<int16_t> out;
    size_t first = 0;
    // At most 2000 waits of 5 ms, about ten seconds plus the reading. The whole file is read again
    // each time.
    for (int tries = 0; tries < 2000; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        out = devicetest_samples(DEVICEFILE);
        first = devicetest_firstsound(out);
        if (out.size() / 2 >= first + wanted)
            break;
    }
    // The device is closed before the record is deleted, so nothing is mixing the samples when
    // they are released.
    Soundsystem_CloseAudio();
    Soundsystem_DeleteSound(&kaz);
    corefile_closeimage();
    ASSERT_GE(out.size() / 2, first + wanted);

    // The four silent ring slots come first, and the theme starts at a buffer's first frame.
    EXPECT_GE(first, 4u * 2048);
    EXPECT_EQ(first % 2048, 0u);
    // Default gains 127 on both sides, the left sample of each frame, looping every 3000 frames.
    for (size_t f = 0; f < wanted; f++) {
        // Frame 0 gives 11000 * 127 >> 8 = 5457. The 16384 frames cover five whole passes of the
        // theme and 1384 frames of a sixth.
        int expected = (theme[2 * (f % 3000)] * 127) >> 8;
        ASSERT_EQ(out[2 * (first + f)], expected) << "frame " << f;
        ASSERT_EQ(out[2 * (first + f) + 1], expected) << "frame " << f;
    }
}
