// The create-a-character sub-screens, all of them (see ui/cak/caksubscreen.h for their base): the body,
// shape, tattoo and menu screens, genetics, the catalogue grid and fashion, personality and aspiration, and
// the household.
#pragma once

#include "ui/cak/cakbody.h"
#include "ui/cak/cakgenetics.h"
#include "ui/cak/cakpersonal.h"
#include "ui/cak/cakroommate.h"
#include "ui/cak/cakselection.h"
#include "ui/cak/caksubscreen.h"
