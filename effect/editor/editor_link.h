// What the effect tells its editor. The editor registers itself through its controller while it
// exists; every call comes on the thread that changed the effect (the host's, the editor's or
// the audio thread): the editor only records what changed and updates itself in its idle.
#pragma once

class CalorvaneEditorLink {
public:
    virtual ~CalorvaneEditorLink() = default;
    virtual void setParameter(int index, float value) = 0;
    virtual void showPresetName(const char* name) = 0;
    virtual void showLatency() = 0;
    virtual void resetMeters() = 0;
};
