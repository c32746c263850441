// The screens the program describes itself (see ui/framework/commands/uiscreendescriptions.h).
#include "ui/framework/commands/uiscreendescriptions.h"

#include <cstring>

namespace uiscreendescriptions {

// The message dialog: the dialog box movie, an icon over its backdrop, a title and a body text.
const char* const kMDI[] = {
    "<scrn>", "<scrnid>", "MDI", "</scrnid>", "<plyr>", "1", "</plyr>",
    "<x>", "0", "</x>", "<y>", "0", "</y>", "<w>", "640", "</w>", "<h>", "448", "</h>", "<vis>", "0", "</vis>",
    "<subscrn>", "<subscrnid>", "MDI_swf_container", "</subscrnid>", "<x>", "0", "</x>", "<y>", "0", "</y>",
        "<swf>", "<swfid>", "MDI_swf", "</swfid>", "<x>", "0", "</x>", "<y>", "0", "</y>",
            "<swffn>", "q7x_comp_dialogbox.swf", "</swffn>", "</swf>",
    "</subscrn>",
    "<shdr>", "<shdrid>", "MDI_icon_bg_shdr", "</shdrid>", "<type>", "2D", "</type>",
        "<x>", "32", "</x>", "<y>", "32", "</y>", "<w>", "32", "</w>", "<h>", "32", "</h>", "</shdr>",
    "<shdr>", "<shdrid>", "MDI_icon_shdr", "</shdrid>", "<type>", "2D", "</type>",
        "<x>", "32", "</x>", "<y>", "32", "</y>", "<w>", "32", "</w>", "<h>", "32", "</h>", "</shdr>",
    "<txt>", "<txtid>", "MDI_title", "</txtid>", "<txtalgn>", "left", "</txtalgn>",
        "<strvar>", "getloc:MDI_title", "</strvar>", "<x>", "24", "</x>", "<y>", "24", "</y>",
        "<w>", "250", "</w>", "<clr>", "0x050671", "</clr>", "<fnt>", "15", "</fnt>", "</txt>",
    "<txt>", "<txtid>", "MDI_body", "</txtid>", "<strvar>", "getloc:MDI_body", "</strvar>",
        "<x>", "24", "</x>", "<y>", "38", "</y>", "<w>", "250", "</w>", "<fnt>", "13", "</fnt>",
        "<clr>", "0x050671", "</clr>", "</txt>",
    "</scrn>", nullptr,
};

// Holds the described screens as constant data and finds them by name or by index. A screen
// becomes reachable by adding its text array and a row here; the count and both lookups follow the
// table's size. Callers get pointers into this table, which lasts as long as the program, so there
// is nothing to free.
const UIScreenDescription kDescriptions[] = {
    {"MDI", kMDI},
};

} // namespace uiscreendescriptions

using namespace uiscreendescriptions;

// Worked out from the array itself, so it cannot fall out of step with the rows.
u32 UIScreenDescriptionCount() { return u32(sizeof(kDescriptions) / sizeof(kDescriptions[0])); }

// Indexes run from 0 to the count less one; with the single row here, 0 gives "MDI" and 1 gives
// null.
const UIScreenDescription* UIScreenDescriptionAt(u32 index)
{
    return index < UIScreenDescriptionCount() ? &kDescriptions[index] : nullptr;
}

// Compares the whole text and its case, so "MDI" is found but "MDI_title" is not. A null prefix
// matches no row.
const UIScreenDescription* UIFindScreenDescription(const char* prefix)
{
    for (const UIScreenDescription& d : kDescriptions)
        if (prefix && std::strcmp(prefix, d.prefix) == 0)
            return &d;
    return nullptr;
}
