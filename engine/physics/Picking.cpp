#include "engine/physics/Picking.h"

namespace eng::phys {

namespace {

// Picks the collider of either world under the pointer: the one nearest to the viewer, who
// looks along -z at the side view.
class WorldPicker : public PointerPicker {
public:
    static constexpr float kViewerZ = 1000;

    explicit WorldPicker(App& app) : app_(app) { app.addPicker(this); }
    ~WorldPicker() override = default;

    Object* Pick(Vec2 screen, float& depth) override {
        Vec3 w = app_.camera().ScreenToWorld(screen);
        float z2 = 0, z3 = 0;
        Object* o2 = PickWorld2D(app_, w.xy(), z2);
        Object* o3 = PickWorld3D(app_, w.xy(), z3);
        if (o2 && (!o3 || z2 >= z3)) {
            depth = kViewerZ - z2;
            return o2;
        }
        if (o3) {
            depth = kViewerZ - z3;
            return o3;
        }
        return nullptr;
    }
    int priority() const override { return 1; }

private:
    App& app_;
};

}  // namespace

// The picker is a service of its own so that it lives as long as the app's other services.
struct PickerService {
    explicit PickerService(App& app) : picker(app) {}
    WorldPicker picker;
};

void EnsurePicker(App& app) {
    app.Get<PickerService>();
}

}  // namespace eng::phys
