#pragma once

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/widgets/Sprite.h"

// The shared art and colours the screens draw with, from the template
// "GlobalData", made on first use and kept across scene loads. Materials are
// named by their resource. Main thread only.
class GlobalData : public engine::Component {
public:
    // The holder, made when there is none; null while no engine runs.
    static GlobalData* Get();

    // `spriteGrades[grade]`; the empty sprite outside the array.
    engine::Sprite GetGradeSprite(int grade) const;
    // `colorGrades[grade]`; transparent black outside the array.
    engine::Color GetGradeColor(int grade) const;

    void DescribeFields(engine::Fields& fields) override;

    std::string matSprite;
    // The grey-out material of items not owned and steps not reached.
    std::string matGrayscale;
    engine::Sprite spriteItemUnknown;
    engine::Sprite spriteClanEmblemUnknown;
    engine::Sprite spriteEmblemDefault;
    engine::Sprite spriteRuby;
    engine::Sprite spriteCoin;
    engine::Sprite spriteClanToken;
    std::vector<engine::Color> colorGrades;
    std::vector<engine::Sprite> spriteGrades;
    std::vector<engine::Sprite> spriteGradeTags;
};
