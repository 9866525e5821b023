// options: the command line and the settings file into one s_options record (options.h). Adding an option is
// one row of options_table and, where it stores something new, a field and a small setter. Portable: only
// the C library; game thread (start-up).
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "filesys.h"

#ifndef KAZPI_VERSION
#define KAZPI_VERSION "0"
#endif

// ---- constants ----

static const int OPTIONS_MINWIDTH = 320, OPTIONS_MINHEIGHT = 200, OPTIONS_MAXSIDE = 16384;
static const char OPTIONS_WINDOWRANGE[] = "width 320..16384, height 200..16384"; // as the three above
static const size_t OPTIONS_MAXVALUE = 256;                  // longest value a setting may hold, in bytes
static const size_t OPTIONS_MAXFILE = 65536;                 // largest settings file read, in bytes
static const char OPTIONS_CONFIGNAME[] = "kazpi/kazpi.conf"; // under the user's settings folder

// ---- types ----

enum e_optionvalue {
    OPTION_NONE,     // --name
    OPTION_OPTIONAL, // --name or --name=VALUE
    OPTION_REQUIRED, // --name=VALUE or --name VALUE
};

struct s_optionrow {
    const char *name; // without the leading "--"; the settings file uses the same name
    e_optionvalue value;
    int inconfig;      // 1 when the settings file may hold it
    const char *arg;   // the value's form in the usage text, or ""
    const char *about; // its line of the usage text
    const char *range; // the values it takes, named when one is refused; null for none
    // Stores the option; value is null when none was given. 1 when the value is good.
    int (*set)(s_options *options, const char *value);
};

// ---- module state ----

s_options gameoptions = {0, 0, 0, 1280, 800, 0, 100, 0, OPTIONS_VIDEOAUTO};

// ---- internal functions ----

// value as a whole decimal number in [low, high] into out; 1 when it is one.
static int options_number(const char *value, int low, int high, int *out)
{
    if (!value || *value < '0' || *value > '9')
        return 0;
    errno = 0;
    char *end = nullptr;
    long number = strtol(value, &end, 10);
    if (errno != 0 || end == value || number < low || number > high)
        return 0;
    *out = (int)number;
    return *end == 0;
}

static int options_sethelp(s_options *options, const char *value)
{
    options->help = 1;
    return 1;
}

static int options_setversion(s_options *options, const char *value)
{
    options->version = 1;
    return 1;
}

// "WxH", each side a whole number in range; no value keeps the size already set.
static int options_setwindow(s_options *options, const char *value)
{
    if (!value) {
        options->window = 1;
        return 1;
    }
    const char *cross = strpbrk(value, "xX");
    if (!cross || (size_t)(cross - value) >= OPTIONS_MAXVALUE)
        return 0;
    char width[OPTIONS_MAXVALUE];
    memcpy(width, value, (size_t)(cross - value));
    width[cross - value] = 0;
    int w = 0, h = 0;
    if (!options_number(width, OPTIONS_MINWIDTH, OPTIONS_MAXSIDE, &w) ||
        !options_number(cross + 1, OPTIONS_MINHEIGHT, OPTIONS_MAXSIDE, &h))
        return 0;
    options->window = 1;
    options->width = w;
    options->height = h;
    return 1;
}

static int options_setfullscreen(s_options *options, const char *value)
{
    options->window = 0;
    return 1;
}

static int options_setkeepaspect(s_options *options, const char *value)
{
    options->keepaspect = 1;
    return 1;
}

static int options_setvolume(s_options *options, const char *value)
{
    return options_number(value, 0, 100, &options->volume);
}

static int options_setmute(s_options *options, const char *value)
{
    options->mute = 1;
    return 1;
}

static int options_setvideo(s_options *options, const char *value)
{
    if (strcmp(value, "gl") == 0)
        options->video = OPTIONS_VIDEOGL;
    else if (strcmp(value, "soft") == 0)
        options->video = OPTIONS_VIDEOSOFT;
    else
        return 0;
    return 1;
}

static const s_optionrow options_table[] = {
    {"help", OPTION_NONE, 0, "", "print this help and exit", nullptr, options_sethelp},
    {"version", OPTION_NONE, 0, "", "print the version and exit", nullptr, options_setversion},
    {"window", OPTION_OPTIONAL, 1, "[=WxH]", "play in a window, 1280x800 unless given", OPTIONS_WINDOWRANGE,
     options_setwindow},
    {"fullscreen", OPTION_NONE, 1, "", "play full screen (the default)", nullptr, options_setfullscreen},
    {"keep-aspect", OPTION_NONE, 1, "", "keep the picture's shape, with black bars", nullptr,
     options_setkeepaspect},
    {"volume", OPTION_REQUIRED, 1, "=0..100", "master volume in percent (100)", "0..100", options_setvolume},
    {"mute", OPTION_NONE, 1, "", "no sound", nullptr, options_setmute},
    {"video", OPTION_REQUIRED, 1, "=gl|soft",
     "the renderer: the GPU's or drawn on the CPU (chosen by itself)", "gl|soft", options_setvideo},
};

// The row called name (length bytes, not NUL-ended); null when there is none.
static const s_optionrow *options_find(const char *name, size_t length)
{
    for (const s_optionrow &row : options_table)
        if (strlen(row.name) == length && strncmp(row.name, name, length) == 0)
            return &row;
    return nullptr;
}

// Why value does not suit row, or null when it does; value null means none given.
static const char *options_misfit(const s_optionrow *row, const char *value)
{
    if (row->value == OPTION_NONE && value)
        return "takes no value";
    if (row->value == OPTION_REQUIRED && !value)
        return "needs a value";
    return nullptr;
}

// One argument at argv[*i] (more for a value in the next one); 1 when it is good, else 0 with error set.
static int options_parseone(int argc, const char *const *argv, int *i, s_options *options, char *error,
                            size_t errorsize)
{
    const char *arg = argv[*i];
    if (strncmp(arg, "--", 2) != 0 || !arg[2]) {
        snprintf(error, errorsize, "kazpi: unknown argument \"%s\"; kazpi --help lists the options", arg);
        return 0;
    }
    const char *name = arg + 2;
    const char *equals = strchr(name, '=');
    const s_optionrow *row = options_find(name, equals ? (size_t)(equals - name) : strlen(name));
    if (!row) {
        snprintf(error, errorsize, "kazpi: unknown option \"%s\"; kazpi --help lists the options", arg);
        return 0;
    }
    const char *value = equals ? equals + 1 : nullptr;
    if (!value && row->value == OPTION_REQUIRED && *i + 1 < argc)
        value = argv[++*i];
    const char *misfit = options_misfit(row, value);
    if (!misfit && !row->set(options, value))
        misfit = "has a bad value";
    if (misfit) {
        // The range is named unless the option's form already shows it.
        const char *range = row->range && !strstr(row->arg, row->range) ? row->range : nullptr;
        snprintf(error, errorsize, "kazpi: --%s %s (--%s%s%s%s)", row->name, misfit, row->name, row->arg,
                 range ? ", " : "", range ? range : "");
        return 0;
    }
    return 1;
}

static int options_isspace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// [*start, *end) without the blanks at either end.
static void options_trim(const char **start, const char **end)
{
    while (*start < *end && options_isspace(**start))
        (*start)++;
    while (*end > *start && options_isspace((*end)[-1]))
        (*end)--;
}

// "bad value", with the range of row's values where it has one.
static const char *options_badvalue(const s_optionrow *row)
{
    static char text[96];
    if (!row->range)
        return "bad value";
    snprintf(text, sizeof text, "bad value (%s)", row->range);
    return text;
}

// Why one settings line [line, end) is bad, or null when it is good (and stored) or empty; a refused value
// names the option's range.
static const char *options_configline(const char *line, const char *end, s_options *options)
{
    options_trim(&line, &end);
    if (line == end || *line == '#')
        return nullptr;
    const char *equals = (const char *)memchr(line, '=', (size_t)(end - line));
    const char *nameend = equals ? equals : end;
    options_trim(&line, &nameend);
    const s_optionrow *row = options_find(line, (size_t)(nameend - line));
    if (!row || !row->inconfig)
        return "unknown setting";
    char value[OPTIONS_MAXVALUE];
    if (equals) {
        const char *start = equals + 1;
        options_trim(&start, &end);
        if ((size_t)(end - start) >= sizeof value || memchr(start, 0, (size_t)(end - start)))
            return options_badvalue(row);
        memcpy(value, start, (size_t)(end - start));
        value[end - start] = 0;
    }
    const char *misfit = options_misfit(row, equals ? value : nullptr);
    if (misfit)
        return misfit;
    return row->set(options, equals ? value : nullptr) ? nullptr : options_badvalue(row);
}

// ---- public functions ----

void options_defaults(s_options *options) { *options = {0, 0, 0, 1280, 800, 0, 100, 0, OPTIONS_VIDEOAUTO}; }

int options_parseargs(int argc, const char *const *argv, s_options *options, char *error, size_t errorsize)
{
    for (int i = 1; i < argc; i++)
        if (!options_parseone(argc, argv, &i, options, error, errorsize))
            return 0;
    return 1;
}

int options_parseconfig(const char *text, size_t size, const char *source, s_options *options)
{
    int bad = 0;
    const char *end = text + size;
    for (int number = 1; text < end; number++) {
        const char *newline = (const char *)memchr(text, '\n', (size_t)(end - text));
        const char *lineend = newline ? newline : end;
        const char *problem = options_configline(text, lineend, options);
        if (problem) {
            printf("%s:%d: %s, line skipped\n", source, number, problem);
            bad++;
        }
        text = newline ? newline + 1 : end;
    }
    return bad;
}

int options_configpath(char *path, size_t size)
{
    return filesys_configpath(OPTIONS_CONFIGNAME, path, (int)size);
}

int options_loadconfig(const char *path, s_options *options)
{
    // One more byte than the largest file, to tell a longer one.
    static char text[OPTIONS_MAXFILE + 1];
    int error = 0;
    int got = filesys_readfile(path, 1, text, (int)sizeof text, &error);
    if (got == FILESYS_UNOPENED && (error == ENOENT || error == ENOTDIR))
        return 1;
    size_t size = got > 0 ? (size_t)got : 0;
    if (got < 0 || size > OPTIONS_MAXFILE) {
        printf("%s: not read (unreadable, or over %zu bytes); settings ignored\n", path, OPTIONS_MAXFILE);
        return 0;
    }
    options_parseconfig(text, size, path, options);
    return 1;
}

void options_printusage(FILE *out)
{
    fprintf(out, "Usage: kazpi [OPTION]...\nKAZ PI, a top-down driving game.\n\n");
    for (const s_optionrow &row : options_table) {
        char form[64];
        snprintf(form, sizeof form, "--%s%s", row.name, row.arg);
        fprintf(out, "  %-20s %s\n", form, row.about);
    }
    fprintf(out, "  %-20s %s\n", "--record FILE", "play, and write the play to FILE when it ends");
    fprintf(out, "  %-20s %s\n", "--replay FILE", "play FILE back in the window; keys are not read");
    char place[256];
    filesys_configplace(OPTIONS_CONFIGNAME, place, sizeof place);
    fprintf(out, "\nThe settings file %s may hold\n", place);
    fprintf(out, "the same settings from window on, one a line, as \"window = 1280x800\" or \"mute\";\n"
                 "options win over it.\n");
}

void options_printversion(FILE *out) { fprintf(out, "kazpi %s\n", KAZPI_VERSION); }

int options_mastervolume(const s_options *options) { return options->mute ? 0 : options->volume * 256 / 100; }

void options_startup(const s_options *options, s_gamestartup *startup)
{
    startup->volume = options_mastervolume(options);
    startup->window = options->window;
    startup->width = options->width;
    startup->height = options->height;
    startup->keepaspect = options->keepaspect;
}
