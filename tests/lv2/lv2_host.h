// A small LV2 host over lilv for the tests: loads the built bundle (and only it, besides the
// system's LV2 vocabulary bundles), instantiates a plug-in by URI, applies presets and states,
// sets control ports by symbol and runs audio in blocks.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2_host {

// URIDs for the state calls.
class UridMap {
public:
    // A linear search. URIDs are list positions plus one, so 0, which LV2 reserves, is never
    // handed out: mapping a and then b gives 1 and 2, and a again gives 1.
    LV2_URID map(const char* uri) {
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    // 0, or any URID past the last mapped URI, gives null.
    const char* unmap(LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }
    // C entry points for the LV2 feature structs; the handle is the UridMap itself.
    static LV2_URID mapCall(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); }
    static const char* unmapCall(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<UridMap*>(handle)->unmap(urid);
    }

    // The features carry this object's address, so a UridMap must stay where it was built; World
    // holds it by value and can be neither copied nor moved.
    LV2_URID_Map mapFeature{this, mapCall};
    LV2_URID_Unmap unmapFeature{this, unmapCall};
    LV2_Feature mapEntry{LV2_URID__map, &mapFeature};
    LV2_Feature unmapEntry{LV2_URID__unmap, &unmapFeature};
    // Null-terminated, as LV2 feature arrays must be; handed to instantiate and to the state
    // calls.
    const LV2_Feature* features[3] = {&mapEntry, &unmapEntry, nullptr};

private:
    // Index i holds the URI whose URID is i + 1.
    std::vector<std::string> uris;
};

class World {
public:
    // The search path holds links to the system's LV2 vocabularies (which give the plug-in
    // classes and the units) and to the built bundle, so nothing else installed is loaded.
    explicit World(const std::string& bundleDir) : path(searchPath(bundleDir)) {
        // The path option is set before load_all, so lilv scans only the temporary folder.
        world = lilv_world_new();
        LilvNode* pathNode = lilv_new_string(world, path.c_str());
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, pathNode);
        lilv_node_free(pathNode);
        lilv_world_load_all(world);
    }
    ~World() {
        lilv_world_free(world);
        std::error_code ignored;
        // remove_all deletes the links, not the folders they point to; errors are ignored.
        std::filesystem::remove_all(path, ignored);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Null when no loaded plug-in has the URI; the lookup node is freed before returning.
    const LilvPlugin* plugin(const char* uri) const {
        LilvNode* node = lilv_new_uri(world, uri);
        const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        return found;
    }
    // The caller owns the returned node and must free it.
    LilvNode* uri(const char* text) const { return lilv_new_uri(world, text); }

    // The plug-in's presets: label -> preset URI.
    std::map<std::string, std::string> presets(const LilvPlugin* plugin) const {
        std::map<std::string, std::string> result;
        LilvNode* presetClass = uri(LV2_PRESETS__Preset);
        LilvNode* label = uri("http://www.w3.org/2000/01/rdf-schema#label");
        LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
        LILV_FOREACH (nodes, i, related) {
            const LilvNode* preset = lilv_nodes_get(related, i);
            // Each preset resource is loaded before its label is queried, so the label is known to
            // the world at query time.
            lilv_world_load_resource(world, preset);
            LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
            // Presets without a label are skipped, and of two presets that share a label the later
            // one is kept.
            if (labels != nullptr && lilv_nodes_size(labels) > 0)
                result[lilv_node_as_string(lilv_nodes_get_first(labels))] = lilv_node_as_uri(preset);
            lilv_nodes_free(labels);
        }
        lilv_nodes_free(related);
        lilv_node_free(label);
        lilv_node_free(presetClass);
        return result;
    }

    LilvWorld* world = nullptr;
    UridMap urids;

private:
    static std::string searchPath(const std::string& bundleDir) {
        namespace fs = std::filesystem;
        std::random_device random;
        // The random number in the folder name gives separate test processes separate folders.
        const fs::path folder = fs::temp_directory_path() / ("calorvane-lv2-path-" + std::to_string(random()));
        fs::create_directories(folder);
        std::error_code ignored;
        for (const char* vocabulary : {"core", "units", "presets", "state", "port-props"}) {
            const std::string name = std::string(vocabulary) + ".lv2";
            // Link errors are ignored, so a vocabulary missing from /usr/lib/lv2 is simply absent
            // from the path.
            fs::create_directory_symlink(fs::path("/usr/lib/lv2") / name, folder / name, ignored);
        }
        fs::path bundle = fs::absolute(bundleDir);
        // A directory given with a trailing slash has no filename, and its parent path names the
        // same folder: /build/x.lv2/ gives /build/x.lv2 and a link named x.lv2.
        if (!bundle.has_filename()) bundle = bundle.parent_path();
        fs::create_directory_symlink(bundle, folder / bundle.filename(), ignored);
        return folder.string();
    }

    std::string path;
};

// One running instance: every port connected, controls at their defaults.
class Instance {
public:
    // The atom Sequence and String types are mapped first, for the message buffers.
    Instance(World& world, const LilvPlugin* plugin, double rate)
        : world(world), plugin(plugin), sequenceType(world.urids.map(LV2_ATOM__Sequence)),
          stringType(world.urids.map(LV2_ATOM__String)) {
        const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
        // One float per port. lilv reports defaults for all ports, but only control ports take
        // theirs; all the others start at 0.
        values.assign(count, 0.0f);
        std::vector<float> defaults(count, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        LilvNode* control = world.uri(LV2_CORE__ControlPort);
        LilvNode* atom = world.uri(LV2_ATOM__AtomPort);
        LilvNode* input = world.uri(LV2_CORE__InputPort);
        for (std::uint32_t i = 0; i < count; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            symbols[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = i;
            if (lilv_port_is_a(plugin, port, control)) values[i] = defaults[i];
            // Each atom port becomes the message input or output by its direction; with several in
            // one direction, the last one wins.
            if (lilv_port_is_a(plugin, port, atom))
                (lilv_port_is_a(plugin, port, input) ? messagesIn : messagesOut) = static_cast<int>(i);
        }
        lilv_node_free(input);
        lilv_node_free(atom);
        lilv_node_free(control);
        instance = lilv_plugin_instantiate(plugin, rate, world.urids.features);
        // On failure no port is connected and ok() stays false.
        if (instance == nullptr) return;
        // Each port first points into values, so control outputs such as latency and the meters
        // land there. Ports 0 to 3 then move to silence, and the atom ports to their buffers;
        // values must never be resized after this.
        for (std::uint32_t i = 0; i < count; ++i) lilv_instance_connect_port(instance, i, &values[i]);
        // Audio goes to silence of its own until process() gives it blocks (run() alone).
        for (std::uint32_t i = 0; i < 4; ++i) lilv_instance_connect_port(instance, i, silence[i].data());
        if (messagesIn >= 0) lilv_instance_connect_port(instance, static_cast<std::uint32_t>(messagesIn), inBuffer.data());
        if (messagesOut >= 0)
            lilv_instance_connect_port(instance, static_cast<std::uint32_t>(messagesOut), outBuffer.data());
        // The buffers are set up before activate, so the first run sees an empty input and a
        // full-capacity output.
        prepareMessages();
        lilv_instance_activate(instance);
    }
    ~Instance() {
        if (instance != nullptr) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance != nullptr; }
    bool hasPort(const std::string& symbol) const { return symbols.count(symbol) != 0; }
    // Throws std::out_of_range for an unknown symbol. The reference is the very float the plug-in
    // reads, so a write takes effect at the next run.
    float& port(const std::string& symbol) { return values[symbols.at(symbol)]; }

    // Applies a preset or any saved state: its port values, then its properties.
    bool applyState(LilvState* state) {
        if (state == nullptr) return false;
        // lilv hands each stored port value to setPortValue, and the state's own properties to the
        // plug-in's state interface.
        lilv_state_restore(state, instance, setPortValue, this, 0, world.urids.features);
        return true;
    }
    bool applyPreset(const std::string& presetUri) {
        LilvNode* node = world.uri(presetUri.c_str());
        // Null when the loaded data holds no state for the URI, which makes applyState return
        // false.
        LilvState* state = lilv_state_new_from_world(world.world, &world.urids.mapFeature, node);
        lilv_node_free(node);
        const bool applied = applyState(state);
        lilv_state_free(state);
        return applied;
    }
    // What a host saves for a session: the control inputs and the plug-in's own state.
    LilvState* saveState() {
        // No directories are given, and the flags ask for plain, portable values; getPortValue
        // supplies the control inputs.
        return lilv_state_new_from_instance(plugin, instance, &world.urids.mapFeature, nullptr, nullptr, nullptr,
                                            nullptr, getPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                            world.urids.features);
    }

    // Runs stereo audio (planar) through in blocks of `block` frames.
    void process(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                 std::vector<float>& outRight, std::size_t block = 512) {
        // The outputs take the input's length, and the last block may be shorter: 1000 frames in
        // 512-frame blocks run as 512, then 488.
        outLeft.assign(left.size(), 0);
        outRight.assign(left.size(), 0);
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t frames = std::min(block, left.size() - start);
            // Ports 0 to 3 point at the block's place in the caller's vectors, so the plug-in
            // reads and writes in place; the cast is needed because the port API takes a non-const
            // pointer.
            lilv_instance_connect_port(instance, 0, const_cast<float*>(&left[start]));
            lilv_instance_connect_port(instance, 1, const_cast<float*>(&right[start]));
            lilv_instance_connect_port(instance, 2, &outLeft[start]);
            lilv_instance_connect_port(instance, 3, &outRight[start]);
            run(static_cast<std::uint32_t>(frames));
        }
    }

    // One run with the messages queued, collecting the strings the plug-in sends. Without
    // process(), at most kSilence frames of silence.
    static constexpr std::uint32_t kSilence = 4096;
    void run(std::uint32_t frames) {
        // Output is collected before prepareMessages resets both buffers, and that reset clears
        // the queued input, so each message is delivered once.
        lilv_instance_run(instance, frames);
        collectMessages();
        prepareMessages();
    }
    // A run that keeps nothing of what comes out: allocates nothing on the host's side.
    void runQuietly(std::uint32_t frames) {
        lilv_instance_run(instance, frames);
        prepareMessages();
    }
    // Queues a string for the next run's message port.
    void sendString(const std::string& text) {
        // Appends after any events already queued, since atom.size counts the body header plus
        // every padded event so far. "Bus Glue" is 9 bytes with its NUL; with the 16-byte event
        // header that makes 25, padded to 32.
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(inBuffer.data());
        auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<char*>(&sequence->body) +
                                                        (sequence->atom.size));
        event->time.frames = 0;
        event->body.type = stringType;
        event->body.size = static_cast<std::uint32_t>(text.size() + 1);
        std::memcpy(LV2_ATOM_BODY(&event->body), text.c_str(), text.size() + 1);
        sequence->atom.size += lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + text.size() + 1));
    }
    // Queues one atom of any type for the next run's message port.
    void sendAtom(LV2_URID type, const void* body, std::uint32_t size) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(inBuffer.data());
        // Addressed from the buffer itself (the sequence's body starts after its atom header),
        // so the compiler sees the room behind the event's header.
        char* const at = reinterpret_cast<char*>(inBuffer.data()) + sizeof(LV2_Atom) + sequence->atom.size;
        auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
        event->time.frames = 0;
        event->body.type = type;
        event->body.size = size;
        std::memcpy(at + sizeof(LV2_Atom_Event), body, size);
        // Padding to 8 bytes keeps the next event aligned, as the atom sequence layout requires.
        sequence->atom.size += lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + size));
    }
    std::uint32_t portIndex(const std::string& symbol) const { return symbols.at(symbol); }
    const std::map<std::string, std::uint32_t>& portSymbols() const { return symbols; }
    // Every string the plug-in sent so far.
    const std::vector<std::string>& received() const { return strings; }

    LilvInstance* instance = nullptr;

private:
    // Takes float values for known ports only; anything else in the state is ignored.
    static void setPortValue(const char* symbol, void* data, const void* value, std::uint32_t size, std::uint32_t type) {
        auto* self = static_cast<Instance*>(data);
        if (size == sizeof(float) && type == self->world.urids.map(LV2_ATOM__Float) && self->hasPort(symbol))
            self->port(symbol) = *static_cast<const float*>(value);
    }
    static const void* getPortValue(const char* symbol, void* data, std::uint32_t* size, std::uint32_t* type) {
        auto* self = static_cast<Instance*>(data);
        // Only control input ports are saved; outputs such as latency or the meters return null
        // and stay out of the state.
        if (!self->hasPort(symbol)) return nullptr;
        const std::uint32_t index = self->symbols.at(symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(self->plugin, index);
        LilvNode* input = self->world.uri(LV2_CORE__InputPort);
        LilvNode* control = self->world.uri(LV2_CORE__ControlPort);
        const bool saved = lilv_port_is_a(self->plugin, port, input) && lilv_port_is_a(self->plugin, port, control);
        lilv_node_free(input);
        lilv_node_free(control);
        if (!saved) return nullptr;
        *size = sizeof(float);
        *type = self->world.urids.map(LV2_ATOM__Float);
        return &self->values[index];
    }

    void prepareMessages() {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(inBuffer.data());
        in->atom.type = sequenceType;
        // An empty input sequence: its size counts only the body header, and unit 0 means event
        // times are in frames.
        in->atom.size = sizeof(LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(outBuffer.data());
        out->atom.type = 0;
        // The output's size tells the plug-in how much room it may fill: the buffer's bytes minus
        // the atom header, 512 × 8 − 8 = 4088.
        out->atom.size = static_cast<std::uint32_t>(outBuffer.size() * sizeof(std::uint64_t) - sizeof(LV2_Atom));
    }
    void collectMessages() {
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(outBuffer.data());
        // Nothing is read when the plug-in has no message output or wrote no sequence, in which
        // case the type left by prepareMessages is still 0.
        if (messagesOut < 0 || out->atom.type != sequenceType) return;
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
            if (event->body.type == stringType)
                strings.emplace_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(&event->body)));
    }

    World& world;
    const LilvPlugin* plugin;
    LV2_URID sequenceType, stringType;
    std::vector<float> values;
    int messagesIn = -1, messagesOut = -1;
    // Four silent buffers that ports 0 to 3 use outside process(), each kSilence frames long.
    std::vector<float> silence[4] = {std::vector<float>(kSilence), std::vector<float>(kSilence),
                                     std::vector<float>(kSilence), std::vector<float>(kSilence)};
    // uint64_t storage keeps the atom buffers 8-byte aligned; each holds 4096 bytes.
    std::vector<std::uint64_t> inBuffer = std::vector<std::uint64_t>(512);
    std::vector<std::uint64_t> outBuffer = std::vector<std::uint64_t>(512);
    std::vector<std::string> strings;
    std::map<std::string, std::uint32_t> symbols;
};

}  // namespace lv2_host
