// Game code's way to ask for a flow: "flowGoto" written with the flow's name through the root dispatcher, so
// that the request travels the same road as a movie's write and reaches the main game machine's flow target.
// Nothing happens before the framework installed its dispatcher or while no root dispatcher lives.
// Application thread only.
#pragma once

void UIRequestFlowChange(const char* flow);
