// The library's single process group: the product, its maker and the three effect types the
// host offers (mono and stereo real-time, mono offline). Main thread.
#pragma once

#include "adapter/framework/effect_group.h"

class CWrapperProcessGroup : public CEffectGroup {
public:
    CWrapperProcessGroup();
    void CreateEffectTypes() override;
};
