#pragma once
// A shared library the program can run without (sound, pictures, text, downloads), opened on
// first use instead of at start-up: the dynamic loader would otherwise map and relocate it and
// all of its own dependencies for every run, a headless one too. Where it is missing, the feature
// it serves is off and one log line says so.
//
// A table of the library's functions is a struct declared with LATCHWORKS_LIBRARY_FUNCTIONS
// over a list of names; its Load() returns the table, or null where the library does not open.
// With LATCHWORKS_LINK_OPTIONAL (Android, or a build that wants it) the libraries are linked
// as usual and the table holds the linked functions.
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

class OptionalLibrary {
public:
    // `feature` names what is lost without it ("sound"); `fileNames` are tried in order.
    OptionalLibrary(const char* feature, std::initializer_list<const char*> fileNames);
    OptionalLibrary(const OptionalLibrary&) = delete;
    OptionalLibrary& operator=(const OptionalLibrary&) = delete;

    // Opens the library, once; false (and a warning) where no file name opens. Never closed:
    // its functions stay valid until the program ends.
    bool Open();
    // The named function, or null (and a warning naming it) where the library lacks it.
    void* Function(const char* name);
    // The file name that opened (empty before, or where none did).
    const std::string& openedName() const { return opened_; }

private:
    const char* feature_;
    std::vector<const char*> fileNames_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string opened_;
};

}  // namespace eng

#define LATCHWORKS_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#ifdef LATCHWORKS_LINK_OPTIONAL
#define LATCHWORKS_LIBRARY_BIND(name) table.name = &::name;
#else
#define LATCHWORKS_LIBRARY_BIND(name)                                          \
    table.name = reinterpret_cast<decltype(&::name)>(library.Function(#name)); \
    found = found && table.name != nullptr;
#endif

// struct Type { one pointer per name in LIST; static const Type* Load(); }: Load opens the
// library on its first call (FEATURE and the file names as for OptionalLibrary) and returns the
// same answer ever after; thread-safe.
#define LATCHWORKS_LIBRARY_FUNCTIONS(Type, LIST, FEATURE, ...)                                  \
    struct Type {                                                                               \
        LIST(LATCHWORKS_LIBRARY_MEMBER)                                                         \
        static const Type* Load() {                                                             \
            static const Type* loaded = []() -> const Type* {                                   \
                static Type table;                                                              \
                [[maybe_unused]] bool found = true;                                             \
                [[maybe_unused]] static ::eng::OptionalLibrary library(FEATURE, {__VA_ARGS__}); \
                if (!LATCHWORKS_LIBRARY_OPEN(library)) return nullptr;                          \
                LIST(LATCHWORKS_LIBRARY_BIND)                                                   \
                return found ? &table : nullptr;                                                \
            }();                                                                                \
            return loaded;                                                                      \
        }                                                                                       \
    }

#ifdef LATCHWORKS_LINK_OPTIONAL
#define LATCHWORKS_LIBRARY_OPEN(library) true
#else
#define LATCHWORKS_LIBRARY_OPEN(library) (library).Open()
#endif
