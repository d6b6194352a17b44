/*
 * Spawns one character from a list when the component starts, at the spawner's own pose, and gives
 * it its first animation.
 */
#include "game/characters/CreateCharacter.h"

#include "engine/render/LevelBounds.h"

#include "game/characters/EnemyController.h"
#include "game/characters/PlayerController.h"

void CreateCharacter::Start() {
    const int index = SelectedCharIndex;
    // An index outside the list, or an unset entry, spawns nothing.
    if (index < 0 || static_cast<size_t>(index) >= AllCharacter.size()) return;
    eng::Object* original = AllCharacter[static_cast<size_t>(index)].get();
    if (!original) return;
    // Under the spawner's level, so that the character is hidden and drawn with the level.
    eng::Object* copy = eng::Instantiate(*original, transform().position(), transform().rotation(),
                                         eng::LevelBounds::LevelOf(object()));
    // The copy is switched on explicitly, so the original may be kept inactive.
    copy->SetActive(true);
    // The enum value's name serves as the animation name, so renaming a value changes what the
    // controllers are asked to play.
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
