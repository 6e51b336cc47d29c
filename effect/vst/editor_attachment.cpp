#include "effect/vst/editor_attachment.h"

#include <memory>

#include "effect/editor/calorvane_editor.h"
#include "effect/vst/calorvane.h"
#include "effect/vst/vst_editor_controller.h"

namespace {

// The editor with the controller it talks through: one object, so the controller lives exactly
// as long as the editor that uses it.
class AttachedEditor : private VstEditorController, public CalorvaneEditor {
public:
    explicit AttachedEditor(Calorvane& effect)
        : VstEditorController(effect), CalorvaneEditor(*this, &effect) {}
};

}  // namespace

void attachEditor(Calorvane& effect) { effect.setEditor(new AttachedEditor(effect)); }
