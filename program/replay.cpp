// replay: the recording file's reader and writer, of format versions 1 and 2, and the content id
// (replay.h). The reader takes bytes through a cursor that cannot run past the end. Any thread; no state of
// its own.
#include "replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "filesys.h"
#include "statesum.h"

// ---- constants ----

static const unsigned char REPLAY_MAGIC[8] = {'K', 'A', 'Z', 'P', 'I', 'R', 'E', 'C'};
static const int REPLAY_RUNSIZE = 6;

// ---- types ----

struct s_replaycursor {
    const unsigned char *bytes;
    size_t size;
    size_t pos;
    int failed; // 1 once a read ran past the end; every later read gives 0
};

// ---- internal functions ----

static uint64_t replay_get(s_replaycursor *c, int n)
{
    // pos never passes size, so size - pos cannot wrap, which a test of pos + n could not promise
    // so plainly. A short read takes nothing: with 2 bytes left and n = 4 it sets failed, leaves
    // pos where it is and gives 0, so callers must look at failed before they judge a value of 0.
    if (c->failed || c->size - c->pos < (size_t)n) {
        c->failed = 1;
        return 0;
    }
    uint64_t v = 0;
    // The lowest byte comes first: the bytes 40 01 (hex) give 0x40 | 0x01 << 8 = 0x140 = 320. The
    // cast comes before the shift because an int could not be shifted by 32 bits or more; n may be
    // at most 8.
    for (int i = 0; i < n; i++)
        v |= (uint64_t)c->bytes[c->pos + i] << (8 * i);
    c->pos += n;
    return v;
}

// The counterpart of replay_get: the low n bytes of v, lowest first. Higher bytes are dropped
// without a word, so the caller picks an n that holds the value; 0x12345 with n = 2 would go out
// as 45 23.
static void replay_put(std::vector<unsigned char> *out, uint64_t v, int n)
{
    for (int i = 0; i < n; i++)
        out->push_back((unsigned char)(v >> (8 * i)));
}

static void replay_putwords(std::vector<unsigned char> *out, const std::vector<uint32_t> &words)
{
    replay_put(out, words.size(), 4);
    for (uint32_t w : words)
        replay_put(out, w, 4);
}

// The reflected CRC-32 that zlib and PNG use: the nine ASCII bytes 123456789 give 0xCBF43926, a
// quick test after any change here. Empty input gives 0.
static uint32_t replay_crc32(const unsigned char *bytes, size_t size)
{
    // The table is built on each call: it costs far less than the file's own bytes and keeps no state.
    uint32_t table[256];
    // Entry i is the effect of the byte i shifted out over eight steps, so the loop below can take
    // a whole byte with one lookup.
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    // Starting from all ones makes leading zero bytes count; from 0 they would leave crc at 0 and
    // go unnoticed.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

static void replay_why(char *why, const char *text) { snprintf(why, REPLAY_WHYSIZE, "%s", text); }

// The magic and the format version into out->version (1, or REPLAY_VERSION); 0 with why set.
static int replay_readversion(s_replaycursor *c, s_replay *out, char *why)
{
    // The size is tested first so that memcmp stays inside the bytes. The magic is compared in
    // place, not through the cursor, so pos has to be moved past it by hand.
    if (c->size < sizeof(REPLAY_MAGIC) || memcmp(c->bytes, REPLAY_MAGIC, sizeof(REPLAY_MAGIC)) != 0) {
        replay_why(why, "not a KAZ PI recording");
        return 0;
    }
    c->pos = sizeof(REPLAY_MAGIC);
    uint32_t version = (uint32_t)replay_get(c, 4);
    // A file that ends inside the version gives 0 with failed set. That passes here on purpose of
    // the shared rule: the part readers return 1 on a short file, and ReplayRead names the
    // shortness once, after the last of them.
    if (!c->failed && version != 1 && version != (uint32_t)REPLAY_VERSION) {
        snprintf(why, REPLAY_WHYSIZE, "format version %u, this game reads versions 1 to %d", version,
                 REPLAY_VERSION);
        return 0;
    }
    out->version = (int)version;
    return 1;
}

// Version 1's build id: a length, then that many bytes of printable ASCII; 0 with why set. Version 2's logic
// version instead.
static int replay_readbuildid(s_replaycursor *c, s_replay *out, char *why)
{
    // Both fields are cleared for either version, so an out used for an earlier file keeps no
    // logic version or build id from it.
    out->logic = 0;
    out->buildid[0] = 0;
    if (out->version != 1) {
        out->logic = (uint32_t)replay_get(c, 4);
        return 1;
    }
    int n = (int)replay_get(c, 2);
    if (!c->failed && (n < 1 || n > REPLAY_BUILDIDMAX)) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: a build id of %d bytes", n);
        return 0;
    }
    // n is at most REPLAY_BUILDIDMAX here, or 0 after a failed length, so the text and its
    // terminator fit in buildid. If the bytes run out part way, the line after the loop leaves an
    // empty string instead of a run of zeros.
    for (int i = 0; i < n; i++) {
        int ch = (int)replay_get(c, 1);
        if (!c->failed && (ch < 0x20 || ch > 0x7E)) {
            replay_why(why, "damaged: the build id is not text");
            return 0;
        }
        out->buildid[i] = (char)ch;
    }
    out->buildid[c->failed ? 0 : n] = 0;
    return 1;
}

// The content id, the start, the pictures and the saved game LOAD GAME reads; 0 with why set.
static int replay_readstart(s_replaycursor *c, s_replay *out, char *why)
{
    out->contentid = replay_get(c, 8);
    out->start = (int)replay_get(c, 1);
    out->pictures = (int)replay_get(c, 1);
    out->hasload = (int)replay_get(c, 1);
    if (c->failed)
        return 1;
    // Each value came from one unsigned byte, so it lies in 0..255 and needs no test against
    // negatives.
    if (out->start != REPLAY_START_TITLE || out->pictures > 2 || out->hasload > 1) {
        snprintf(why, REPLAY_WHYSIZE,
                 "damaged: start %d, pictures %d, load %d (start 0, pictures 0..2, load 0..1)", out->start,
                 out->pictures, out->hasload);
        return 0;
    }
    // load is filled only when hasload is 1; otherwise it keeps what out held before, so a user of
    // out must look at hasload first.
    for (int i = 0; out->hasload && i < REPLAY_LOADSIZE; i++)
        out->load[i] = (unsigned char)replay_get(c, 1);
    return 1;
}

// The runs and their sum; 0 with why set.
static int replay_readruns(s_replaycursor *c, s_replay *out, char *why)
{
    out->passes = (uint32_t)replay_get(c, 4);
    uint32_t count = (uint32_t)replay_get(c, 4);
    if (c->failed)
        return 1;
    if (out->passes > REPLAY_PASSMAX) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: %u passes, more than a play of 24 hours (%u)", out->passes,
                 REPLAY_PASSMAX);
        return 0;
    }
    // The runs must fit in what is left, the checksum aside, before any room is taken for them.
    if ((uint64_t)count * REPLAY_RUNSIZE > c->size - c->pos) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: %u runs do not fit in the file", count);
        return 0;
    }
    // The room taken is bounded by the bytes really present, not by what the count claims. It also
    // means no read in the loop below can run short, so a count of 0 there was truly in the file
    // and is not a failed read.
    out->runs.resize(count);
    // 64 bits, because damaged counts could wrap a 32-bit sum onto the right total: 4294967295 + 6
    // would come out as 5.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        out->runs[i].mask = (uint16_t)replay_get(c, 2);
        out->runs[i].count = (uint32_t)replay_get(c, 4);
        if (out->runs[i].count == 0) {
            snprintf(why, REPLAY_WHYSIZE, "damaged: run %u counts 0 passes", i + 1);
            return 0;
        }
        sum += out->runs[i].count;
    }
    if (sum != out->passes) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: the runs hold %llu passes, the header says %u",
                 (unsigned long long)sum, out->passes);
        return 0;
    }
    return 1;
}

// A count of 32-bit words and the words; 0 with why set when they cannot fit in what is left.
static int replay_readwords(s_replaycursor *c, const char *what, std::vector<uint32_t> *out, char *why)
{
    uint32_t count = (uint32_t)replay_get(c, 4);
    if (c->failed)
        return 1;
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits,
    // pass the test and ask for a vector of a thousand million words.
    if ((uint64_t)count * 4 > c->size - c->pos) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: %u %s do not fit in the file", count, what);
        return 0;
    }
    out->resize(count);
    for (uint32_t i = 0; i < count; i++)
        (*out)[i] = (uint32_t)replay_get(c, 4);
    return 1;
}

// The division rounded up, without an addition that could overflow: 128 passes give 2 checks, 130
// give 2 + 1 = 3, and 0 give none. The reader and ReplayFinish both use it, so the files written
// match what is accepted.
static uint32_t replay_checkcount(uint32_t passes)
{
    return passes / REPLAY_CHECKEVERY + (passes % REPLAY_CHECKEVERY ? 1 : 0);
}

// Version 2's focus losses and checks; 0 with why set.
static int replay_readchecks(s_replaycursor *c, s_replay *out, char *why)
{
    if (!replay_readwords(c, "focus losses", &out->focuslost, why) ||
        !replay_readwords(c, "checks", &out->checks, why))
        return 0;
    if (c->failed)
        return 1;
    // Starting at 0 lets one comparison refuse pass 0, a repeated pass and a falling one. Playback
    // walks this list with a single index, so an entry out of order would hold up those after it.
    uint32_t last = 0;
    for (size_t i = 0; i < out->focuslost.size(); i++) {
        uint32_t pass = out->focuslost[i];
        if (pass <= last || pass > out->passes) {
            snprintf(why, REPLAY_WHYSIZE, "damaged: focus loss %zu at pass %u (rising, 1..%u)", i + 1, pass,
                     out->passes);
            return 0;
        }
        last = pass;
    }
    if (out->checks.size() != replay_checkcount(out->passes)) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: %zu checks for %u passes (%u)", out->checks.size(),
                 out->passes, replay_checkcount(out->passes));
        return 0;
    }
    return 1;
}

struct s_replayentry {
    std::string name;
    int kind; // FILESYS_FILE, FILESYS_FOLDER, FILESYS_OTHER
};

// Called for an entry of the folder being listed; entries is the vector replay_listfiles handed
// over as an untyped pointer, so the two must agree on its type.
static void replay_takeentry(const char *name, int kind, void *entries)
{
    ((std::vector<s_replayentry> *)entries)->push_back({name, kind});
}

// The regular files under root + "/" + rel, sorted by name, as paths relative to the root, passing over
// what the game's resource scan passes over (a scan of root begun). Null; or why a folder or an entry
// cannot be looked at.
static const char *replay_listfiles(const std::string &root, const std::string &rel,
                                    std::vector<std::string> *out)
{
    std::string path = rel.empty() ? root : root + "/" + rel;
    std::vector<s_replayentry> entries;
    const char *why = filesys_listfolder(path.c_str(), replay_takeentry, &entries);
    if (why)
        return why;
    // The listing's own order is not relied on: sorting first makes the order of the scan calls
    // and of the files, and so the content id, the same for the same tree. A subfolder's files
    // stand at the folder's place: a/z comes before a.txt, although as whole paths a.txt would
    // sort first.
    std::sort(entries.begin(), entries.end(),
              [](const s_replayentry &a, const s_replayentry &b) { return a.name < b.name; });
    for (const s_replayentry &entry : entries) {
        std::string sub = rel.empty() ? entry.name : rel + "/" + entry.name;
        if (filesys_scankind((root + "/" + sub).c_str()) == FILESYS_SCANSKIP)
            continue; // the game's scan passes over it: a link out of the root, a folder seen already
        if (entry.kind == FILESYS_FOLDER && (why = replay_listfiles(root, sub, out)) != nullptr)
            return why;
        if (entry.kind == FILESYS_FILE)
            out->push_back(sub);
    }
    return nullptr;
}

// Mixes bytes into h eight at a time (a word-wise FNV-1a step), then the tail byte by byte.
static uint64_t replay_mix(uint64_t h, const unsigned char *bytes, size_t size)
{
    const uint64_t prime = 0x100000001B3ull;
    size_t i = 0;
    // memcpy loads the word whatever the alignment of bytes. The result depends on how the input
    // is cut: two calls match one call over the joined bytes only when the first call's size is a
    // multiple of 8.
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        memcpy(&w, bytes + i, 8);
        h = (h ^ w) * prime;
    }
    for (; i < size; i++)
        h = (h ^ bytes[i]) * prime;
    return h;
}

// Mixes the file's bytes and size into h: 1, else 0 with *error set.
static int replay_hashfile(const std::string &path, uint64_t *h, int *error)
{
    FILE *f = filesys_openstream(path.c_str(), 1, error);
    if (!f)
        return 0;
    // 65536 is a multiple of 8, and fread gives less than a full buffer only at the end of the
    // file or on an error, so the words replay_mix takes lie at the same file offsets each time. A
    // size that is no multiple of 8 would change the content ids.
    std::vector<unsigned char> buffer(1 << 16);
    uint64_t total = 0;
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        *h = replay_mix(*h, buffer.data(), got);
        total += got;
    }
    // fread gives 0 both at the end and on an error; ferror tells them apart. The error code is
    // taken before fclose can change errno, and EIO stands in when errno is 0, so a failure has a
    // code to report.
    int ok = !ferror(f);
    if (!ok)
        *error = errno ? errno : EIO;
    fclose(f);
    unsigned char size[8];
    // The size goes in as eight bytes, lowest first, which marks where this file's bytes end and
    // the next name begins.
    for (int i = 0; i < 8; i++)
        size[i] = (unsigned char)(total >> (8 * i));
    *h = replay_mix(*h, size, 8);
    return ok;
}

// ---- public functions ----

void ReplayInit(s_replay *r, uint64_t contentid)
{
    r->version = REPLAY_VERSION;
    r->logic = GAME_LOGICVERSION;
    r->buildid[0] = 0;
    r->contentid = contentid;
    r->start = REPLAY_START_TITLE;
    r->pictures = 0;
    r->hasload = 0;
    memset(r->load, 0, sizeof(r->load));
    r->passes = 0;
    r->runs.clear();
    r->focuslost.clear();
    r->checks.clear();
}

int ReplayAppend(s_replay *r, int mask)
{
    // The same limit the reader enforces, so a recording built here is not refused later for its
    // length. At the limit r is left untouched.
    if (r->passes >= REPLAY_PASSMAX)
        return 0;
    // Narrowed before the comparison: a run stores 16 bits, and comparing the full int would start
    // a new run for a difference the run cannot hold.
    uint16_t m = (uint16_t)mask;
    if (!r->runs.empty() && r->runs.back().mask == m)
        r->runs.back().count++;
    else
        r->runs.push_back({m, 1});
    r->passes++;
    return 1;
}

void ReplayFocusLost(s_replay *r)
{
    // The pass must have been appended already. Comparing with the last entry keeps the list
    // strictly rising, as the reader demands, and makes a second call for the same pass do
    // nothing.
    if (r->passes > 0 && (r->focuslost.empty() || r->focuslost.back() < r->passes))
        r->focuslost.push_back(r->passes);
}

void ReplayPassChecked(s_replay *r, uint32_t sum)
{
    // The size test lets a stretch give one check even if this is called again before the next
    // pass is appended: at pass 128 with two checks kept, 2 < 2 fails. It also keeps check i tied
    // to pass 64 * (i + 1).
    if (r->passes > 0 && r->passes % REPLAY_CHECKEVERY == 0 &&
        r->checks.size() < r->passes / REPLAY_CHECKEVERY)
        r->checks.push_back(sum);
}

void ReplayFinish(s_replay *r, uint32_t passes, uint32_t sum)
{
    // Masks are dropped from the back, whole runs first. With runs of 100 and 30 passes cut to 90,
    // drop is 40: the run of 30 goes, then 10 come off the other. A passes at or above r->passes
    // drops nothing.
    uint32_t drop = r->passes > passes ? r->passes - passes : 0;
    while (drop > 0 && !r->runs.empty()) {
        uint32_t take = std::min(drop, r->runs.back().count);
        r->runs.back().count -= take;
        if (r->runs.back().count == 0)
            r->runs.pop_back();
        r->passes -= take;
        drop -= take;
    }
    while (!r->focuslost.empty() && r->focuslost.back() > r->passes)
        r->focuslost.pop_back();
    // The order matters: the passes are cut first, then the checks of full stretches beyond the
    // cut, then the end's check is added if it is lacking. Ending at 130 keeps two checks and adds
    // sum as the third; ending at 128 with both checks kept adds none, since the second is already
    // the end's.
    r->checks.resize(std::min(r->checks.size(), (size_t)(r->passes / REPLAY_CHECKEVERY)));
    if (r->checks.size() < replay_checkcount(r->passes))
        r->checks.push_back(sum);
}

int ReplayCheckAt(const s_replay *r, uint32_t pass, uint32_t *sum)
{
    if (r->version < 2 || pass == 0 || pass > r->passes)
        return 0;
    if (pass % REPLAY_CHECKEVERY != 0 && pass != r->passes)
        return 0;
    // For a recording of 130 passes, pass 64 gives 63 / 64 = 0, pass 128 gives 1 and the last
    // pass, 130, gives 129 / 64 = 2. Pass 100 was turned away above, as it ends neither a stretch
    // nor the recording.
    size_t i = (pass - 1) / REPLAY_CHECKEVERY;
    if (i >= r->checks.size())
        return 0;
    *sum = r->checks[i];
    return 1;
}

// The parts are read in file order through one cursor, each stopping at its first bad field. On 0,
// out may be partly filled and must not be played.
int ReplayRead(const unsigned char *bytes, size_t size, s_replay *out, char *why)
{
    s_replaycursor c = {bytes, size, 0, 0};
    out->runs.clear();
    out->focuslost.clear();
    out->checks.clear();
    if (!replay_readversion(&c, out, why) || !replay_readbuildid(&c, out, why) ||
        !replay_readstart(&c, out, why) || !replay_readruns(&c, out, why))
        return 0;
    if (out->version >= 2 && !replay_readchecks(&c, out, why))
        return 0;
    // Taken before the checksum is read, because that read moves the cursor; the checksum covers
    // the bytes up to here and not itself.
    size_t body = c.pos;
    uint32_t crc = (uint32_t)replay_get(&c, 4);
    // The one place a short file is reported, whichever field it broke off in. It stands before
    // the two tests below, which would otherwise judge values that were never read.
    if (c.failed) {
        replay_why(why, "damaged: the file is short");
        return 0;
    }
    if (c.pos != size) {
        snprintf(why, REPLAY_WHYSIZE, "damaged: %zu bytes after the end", size - c.pos);
        return 0;
    }
    if (crc != replay_crc32(bytes, body)) {
        replay_why(why, "damaged: the checksum does not match");
        return 0;
    }
    return 1;
}

int ReplayCheckIds(const s_replay *r, uint64_t contentid, char *why)
{
    // Version 1 carries no logic version (the reader leaves 0 there), so only its content id is
    // compared.
    if (r->version >= 2 && r->logic != GAME_LOGICVERSION) {
        snprintf(why, REPLAY_WHYSIZE, "made by logic %u, this game is logic %u", r->logic, GAME_LOGICVERSION);
        return 0;
    }
    if (r->contentid != contentid) {
        snprintf(why, REPLAY_WHYSIZE, "made with other resources (content id %016llx, these are %016llx)",
                 (unsigned long long)r->contentid, (unsigned long long)contentid);
        return 0;
    }
    return 1;
}

int ReplayUncheckedNote(const s_replay *r, char *note)
{
    if (r->version >= 2)
        return 0;
    replay_why(note, "format version 1, without checks of the state: played without them");
    return 1;
}

std::string ReplayDescribe(const s_replay *r)
{
    // At 15 ms a pass, 1709 passes are 25635 ms, which is cut to 25 seconds and shown as 0:25.
    uint64_t seconds = (uint64_t)r->passes * 15 / 1000;
    char text[160];
    snprintf(text, sizeof text, "%s passes (%llu:%02llu at the game's tick)",
             ReplayGrouped(r->passes).c_str(), (unsigned long long)(seconds / 60),
             (unsigned long long)(seconds % 60));
    std::string out = text;
    if (r->version >= 2)
        out += ", logic " + std::to_string(r->logic);
    return out + (r->hasload ? ", with a saved game to load" : "");
}

std::string ReplayGrouped(uint32_t n)
{
    std::string digits = std::to_string(n);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 at
    // i = 4 and then 1,234,567 at i = 1. Three digits or fewer give i <= 0 and no comma.
    for (int i = (int)digits.size() - 3; i > 0; i -= 3)
        digits.insert((size_t)i, ",");
    return digits;
}

int ReplayMaskAt(const s_replay *r, size_t *run, uint32_t *used)
{
    // The step to the next run is made on the call after a run is used up. Runs of A twice and B
    // once give A, A, B and then -1, and -1 again on further calls, since *run stays at the end.
    // The cursor belongs to the caller, who must not change the runs while using it.
    while (*run < r->runs.size() && *used >= r->runs[*run].count) {
        (*run)++;
        *used = 0;
    }
    if (*run >= r->runs.size())
        return -1;
    (*used)++;
    return r->runs[*run].mask;
}

std::vector<unsigned char> ReplayEncode(const s_replay *r)
{
    std::vector<unsigned char> out(REPLAY_MAGIC, REPLAY_MAGIC + sizeof(REPLAY_MAGIC));
    replay_put(&out, r->version, 4);
    if (r->version == 1) {
        // Cut to the longest id the reader takes, so the length written and the bytes after it
        // agree.
        size_t n = std::min(strlen(r->buildid), (size_t)REPLAY_BUILDIDMAX);
        replay_put(&out, n, 2);
        out.insert(out.end(), r->buildid, r->buildid + n);
    } else {
        replay_put(&out, r->logic, 4);
    }
    replay_put(&out, r->contentid, 8);
    replay_put(&out, r->start, 1);
    replay_put(&out, r->pictures, 1);
    replay_put(&out, r->hasload ? 1 : 0, 1);
    if (r->hasload)
        out.insert(out.end(), r->load, r->load + REPLAY_LOADSIZE);
    replay_put(&out, r->passes, 4);
    replay_put(&out, r->runs.size(), 4);
    for (const s_replayrun &run : r->runs) {
        replay_put(&out, run.mask, 2);
        replay_put(&out, run.count, 4);
    }
    if (r->version != 1) {
        replay_putwords(&out, r->focuslost);
        replay_putwords(&out, r->checks);
    }
    // Has to be the last field: the checksum is worked out over what out holds before these four
    // bytes are added.
    replay_put(&out, replay_crc32(out.data(), out.size()), 4);
    return out;
}

int ReplayWriteFile(const char *path, const s_replay *r, char *why)
{
    std::vector<unsigned char> bytes = ReplayEncode(r);
    int error = 0;
    int written = filesys_savefile(path, bytes.data(), bytes.size(), &error);
    const char *reason =
        written == FILESYS_NAMETOOLONG ? filesys_reason(FILESYS_TOOLONG) : filesys_reason(error);
    // Success needs both steps: the file written and then made durable. If the second fails, its
    // reason replaces the one chosen above.
    if (written == FILESYS_WRITTEN && (reason = filesys_makedurable(path)) == nullptr)
        return 1;
    // The widths keep the reason visible behind a long path: 90 + 80 characters and the fixed text
    // come to 192, within REPLAY_WHYSIZE.
    snprintf(why, REPLAY_WHYSIZE, "%.90s: cannot be written (%.80s)", path, reason);
    return 0;
}

int ReplayReadFile(const char *path, s_replay *out, char *why)
{
    int error = 0;
    FILE *f = filesys_openstream(path, 1, &error);
    if (!f) {
        snprintf(why, REPLAY_WHYSIZE, "%s: cannot be opened (%s)", path, filesys_reason(error));
        return 0;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[1 << 14];
    size_t got;
    // Reading stops soon after the limit is passed, so a huge file costs at most one buffer of
    // memory beyond REPLAY_FILEMAX.
    while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0 && bytes.size() <= REPLAY_FILEMAX)
        bytes.insert(bytes.end(), buffer, buffer + got);
    int failed = ferror(f);
    fclose(f);
    char reason[REPLAY_WHYSIZE];
    if (failed)
        snprintf(reason, sizeof(reason), "cannot be read");
    else if (bytes.size() > REPLAY_FILEMAX)
        snprintf(reason, sizeof(reason), "longer than %zu bytes", REPLAY_FILEMAX);
    else if (ReplayRead(bytes.data(), bytes.size(), out, reason))
        return 1;
    snprintf(why, REPLAY_WHYSIZE, "%.80s: %.110s", path, reason);
    return 0;
}

int ReplayContentId(const char *dir, uint64_t *id, char *why)
{
    std::vector<std::string> files;
    // Must come before the listing, whose filesys_scankind calls belong to the scan begun here.
    filesys_beginscan(dir);
    const char *reason = replay_listfiles(dir, "", &files);
    if (reason) {
        snprintf(why, REPLAY_WHYSIZE, "%s: the resources cannot be listed (%s)", dir, reason);
        return 0;
    }
    uint64_t h = 0xCBF29CE484222325ull;
    for (const std::string &name : files) {
        // The + 1 takes in the name's terminating zero, so a name's end is part of the hash and
        // cannot run into the file bytes that follow.
        h = replay_mix(h, (const unsigned char *)name.c_str(), name.size() + 1);
        int error = 0;
        if (!replay_hashfile(std::string(dir) + "/" + name, &h, &error)) {
            snprintf(why, REPLAY_WHYSIZE, "%s/%s: cannot be read (%s)", dir, name.c_str(),
                     filesys_reason(error));
            return 0;
        }
    }
    *id = h;
    return 1;
}

// Byte by byte, unlike replay_mix, whose word steps give other values for 8 bytes or more; the two
// cannot stand in for each other. Empty input gives the starting value.
uint64_t ReplayHash(const unsigned char *bytes, size_t size)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; i++)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}
