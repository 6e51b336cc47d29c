// What a plug-in format's face hears from the effect core. Calls come on whichever thread
// changed the core, the audio thread included: an observer only records what changed (atomics)
// and acts later on its own thread; it never blocks, allocates or draws.
#pragma once

class CoreObserver {
public:
    virtual ~CoreObserver() = default;
    // A parameter was set (host index, value as stored), from any source.
    virtual void parameterChanged(int index, float value) = 0;
    // Processing was prepared again: the latency may have changed.
    virtual void latencyChanged() = 0;
    // Processing stopped: the meters are at rest.
    virtual void metersReset() = 0;
};
