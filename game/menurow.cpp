// menurow: the focus and the guard both menus share, and the pass over a row's table of entries.
#include "menurow.h"

#include "effects.h"
#include "zeb.h"

// ---- module state ----

int pauzeselect = 1;
int delay = 0;

// ---- public functions ----

int MenuGuard()
{
    if (delay > 9)
        return 1;
    delay++;
    return 0;
}

int MenuRowPass(const s_menuentry *entries, int count, int pressed, void *menu)
{
    int underlines = 0;
    for (int entry = 1; entry <= count; entry++) {
        const s_menuentry &e = entries[entry - 1];
        if (pauzeselect != entry)
            continue;
        underlines |= 1 << (entry - 1);
        if (pressed & e.prevkey) {
            pauzeselect = entry - 1;
            PlayEffect(EFFECT_MENUMOVE);
        }
        if ((!e.guarded || MenuGuard()) && (pressed & e.nextkey)) {
            pauzeselect = entry + 1;
            delay = 0;
            PlayEffect(EFFECT_MENUMOVE);
        }
        if (pressed & ZEB_KEY_ENTER)
            e.enter(entry, menu);
    }
    return underlines;
}
