// Stand-in for the neighbourhood file object's end: the simulator shutdown deletes the one neighbourhood
// file object of the run and clears its global pointer.
//
// The file object comes with the neighbourhood file; until then `DeleteNeighborhoodFile` writes
// "NghResFile delete" to the stand-ins' trace and does no more. Application thread only.
#pragma once

void DeleteNeighborhoodFile();
