// Storage for the worlds' own records of bodies, colliders and joints. A pour makes a thousand
// drops, each a body and a collider: their records sit side by side in blocks rather than in a
// thousand separate allocations, and keep their addresses for as long as they live (components,
// fixtures and collision objects point at them).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LATCHWORKS_POISON_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATCHWORKS_POISON_RECORDS 1
#endif
#endif
#ifdef LATCHWORKS_POISON_RECORDS
#include <sanitizer/asan_interface.h>
#endif

namespace eng::phys {

// Records of one kind (each with a `size_t index` member), listed in the order they were made,
// except that the last one takes the place of one destroyed. A destroyed record's cell is reused
// by the next one made; under AddressSanitizer a free cell is poisoned, so a record used after it
// was destroyed is still reported.
template <class T, size_t kBlock = 128>
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() {
        clear();
        for (auto& block : blocks_)
            for (size_t i = 0; i < kBlock; ++i)
                Unpoison(&block[i]);
    }

    T* make() {
        if (free_.empty()) grow();
        Cell* cell = free_.back();
        free_.pop_back();
        Unpoison(cell);
        T* record = std::construct_at(reinterpret_cast<T*>(cell->bytes));
        record->index = live_.size();
        live_.push_back(record);
        return record;
    }

    void destroy(T* record) {
        const size_t i = record->index;
        live_[i] = live_.back();
        live_[i]->index = i;
        live_.pop_back();
        std::destroy_at(record);
        Cell* cell = reinterpret_cast<Cell*>(record);
        Poison(cell);
        free_.push_back(cell);
    }

    // Destroys every record, the last listed first.
    void clear() {
        while (!live_.empty())
            destroy(live_.back());
    }

    size_t size() const { return live_.size(); }
    T* operator[](size_t i) const { return live_[i]; }
    auto begin() const { return live_.begin(); }
    auto end() const { return live_.end(); }

private:
    struct Cell {
        alignas(T) std::byte bytes[sizeof(T)];
    };

    void grow() {
        blocks_.push_back(std::make_unique_for_overwrite<Cell[]>(kBlock));
        Cell* cells = blocks_.back().get();
        free_.reserve(free_.size() + kBlock);
        // Handed out from the front of the block.
        for (size_t i = kBlock; i-- > 0;) {
            Poison(&cells[i]);
            free_.push_back(&cells[i]);
        }
        live_.reserve(blocks_.size() * kBlock);
    }

#ifdef LATCHWORKS_POISON_RECORDS
    static void Poison(Cell* c) {
        ASAN_POISON_MEMORY_REGION(c, sizeof(Cell));
    }
    static void Unpoison(Cell* c) {
        ASAN_UNPOISON_MEMORY_REGION(c, sizeof(Cell));
    }
#else
    static void Poison(Cell*) {}
    static void Unpoison(Cell*) {}
#endif

    std::vector<std::unique_ptr<Cell[]>> blocks_;
    std::vector<Cell*> free_;
    std::vector<T*> live_;
};

}  // namespace eng::phys
