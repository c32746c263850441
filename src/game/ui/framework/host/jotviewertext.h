// The text fields of the player's movies as the host hands them on: the player's CreateTextRender,
// DestroyTextRender and RenderText go to the text provider installed here, which lays a field's text out and
// draws it (ui/framework/text/uitextprovider.h, a folder above this one). Without a provider a field gets no
// render: the player then draws nothing for it and releases nothing.
// Application thread only.
#pragma once

struct JotTextRequest;

struct JotViewerTextProvider {
    void* (*create)(JotTextRequest* request) = nullptr;   // the render, or null; writes the request's outputs
    void  (*destroy)(void* render) = nullptr;
    void  (*render)(void* render, int maskOperation) = nullptr;
};

void JotViewerSetTextProvider(const JotViewerTextProvider& provider);   // the empty provider removes it
const JotViewerTextProvider& JotViewerGetTextProvider();
