#include "game/characters/CreateCharacter.h"

#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"

void CreateCharacter::Start() {
    const int index = SelectedCharIndex;
    if (index < 0 || static_cast<size_t>(index) >= AllCharacter.size()) return;
    eng::Object* original = AllCharacter[static_cast<size_t>(index)].get();
    if (!original) return;
    eng::Object* copy = eng::Instantiate(*original, transform().position(), transform().rotation());
    copy->SetActive(true);
    const std::string& anim = eng::EnumName(CurrentAnim);
    if (auto* hero = copy->GetComponent<PlayerController>()) hero->ChangeAnimation(anim);
    if (auto* enemy = copy->GetComponent<EnemyController>()) enemy->ChangeAnimation(anim);
}

void CreateCharacter::Reflect(eng::TypeBuilder<CreateCharacter>& t) {
    t.field("AllCharacter", &CreateCharacter::AllCharacter)
        .field("CurrentAnim", &CreateCharacter::CurrentAnim);
}

ENG_COMPONENT(CreateCharacter)
ENG_ENUM(CreateCharacter::PlayerAnimStatus)
