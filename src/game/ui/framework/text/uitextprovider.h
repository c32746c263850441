// The UI's text fields as the provider of the host's text slots (ui/framework/host/jotviewertext.h): a field the
// player lays out becomes a text record (ui/framework/text/uitextfields.h) made from its box, alignment,
// colour, font height and text, and the record's line count, width and height go back to the field (width
// and height as fractions of the 640 × 448 stage, as the record measures them). Releasing a field's render
// frees its record. Drawing a record is not built yet: the UI font's page has no texture, so a field draws
// nothing.
// Application thread only.
#pragma once

void UIInstallTextProvider();     // the application calls it once at start-up, with the other UI installs
void UIRemoveTextProvider();
