#pragma once
// A character's route book, the same for the hero (Pointhandler) and the enemy
// (EnemyPointhandler): segment n of the level is element n of Allpoints. `Book` is the book's own
// class, so each kind keeps its own registered book in `Obj`.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"
#include "game/characters/Checkpoint.h"

template <class Book>
class RouteBook : public eng::Component {
public:
    static inline eng::StaticRef<Book> Obj;  // the live book: the last one created
    std::vector<eng::Ref<Checkpoint>> Allpoints;
    int Currentindexvalue = 0;  // raised on every segment load; the next segment in order

    static int GetCurrentindexvalue() { return Obj ? Obj->Currentindexvalue : 0; }

    void Awake() override {
        Obj = static_cast<Book*>(this);
        Currentindexvalue = 0;
    }

protected:
    // The scene fields every route book has, for the book's own Reflect.
    static void ReflectBook(eng::TypeBuilder<Book>& t) {
        t.template field<std::vector<eng::Ref<Checkpoint>>>("Allpoints", &Book::Allpoints)
            .template field<int>("Currentindexvalue", &Book::Currentindexvalue);
    }
};
