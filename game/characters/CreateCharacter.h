#pragma once
// Spawns a copy of the selected character template where it stands.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"

class CreateCharacter : public eng::Component {
public:
    ENG_MEMBER_ENUM(PlayerAnimStatus, Idle, Walk, Happy, Jump, Die)

    std::vector<eng::Ref<eng::Object>> AllCharacter;
    static inline eng::Static<int> SelectedCharIndex{0};
    PlayerAnimStatus CurrentAnim = PlayerAnimStatus::Walk;

    void Start() override;
    static void Reflect(eng::TypeBuilder<CreateCharacter>& t);
};
