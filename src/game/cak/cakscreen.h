// What the editor's stage and previews ask of the create-a-character screen that owns them (the
// dispatcher's mode owner): which arrangement it shows and which previews are up. The screen lives above
// this layer and answers through this interface. Application thread only.
#pragma once

#include "base/e_types.h"

class CakScreen {
public:
    virtual ~CakScreen() = default;

    virtual bool IsMirrorShown() const = 0;          // the stage draws the mirror and its reflection
    virtual bool IsGeneticsShown() const = 0;        // the genetics arrangement is up
    virtual u32  GetShownPreviews() const = 0;       // bit n: the preview of slot n is shown
    virtual bool HasDescriptionEditor() const = 0;   // the developer description editor is open
};
