#pragma once
// One card of the character shop: a locked card is bought with coins or unlocked by a video;
// an unlocked card selects its character.
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"

namespace eng {
class Text;
}

class Characterupgradestatus : public eng::Component {
public:
    ENG_MEMBER_ENUM(Purchasetype, coinbased, Videobased)

    // The card the reward router serves: the card that asked for a video last.
    static inline eng::StaticRef<Characterupgradestatus> instnace;
    int Characterindexvalue = 1;  // 1-based character number
    Purchasetype Currentcharacterpurchasetype = Purchasetype::coinbased;
    bool CUGPage = false;  // this card asked for its unlock video
    eng::Ref<eng::Object> Coinset;
    eng::Ref<eng::Object> Videoset;
    eng::Ref<eng::Object> selecttext;  // carries a text label
    eng::Ref<eng::Text> Pricetext;
    int Pricevalue = 1000;
    bool Isvideowatched = false;

    void Characterstatus();
    void Unlockcharacterfunc();
    void Unlockcharacternow();

    // A character number the store knows (1..15) and a price that is not negative.
    bool sellable() const;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    static void Reflect(eng::TypeBuilder<Characterupgradestatus>& t);

private:
    void ShowSelected();
};
