// Test helper: global areas a test changes, kept as they were and put back.
#pragma once

#include <cstring>
#include <vector>

class KeptAreas {
public:
    KeptAreas() = default;
    template <typename... T>
    explicit KeptAreas(T&... areas) {
        keep(areas...);
    }
    KeptAreas(const KeptAreas&) = delete;
    KeptAreas& operator=(const KeptAreas&) = delete;
    ~KeptAreas() { restore(); }

    // The bytes of each area as they are now.
    template <typename... T>
    void keep(T&... areas) {
        (add(&areas, sizeof areas), ...);
    }
    // Every kept area back as it was; nothing is kept afterwards.
    void restore() {
        for (const Area& a : kept_) std::memcpy(a.at, a.bytes.data(), a.bytes.size());
        kept_.clear();
    }

private:
    struct Area {
        void* at;
        std::vector<unsigned char> bytes;
    };
    std::vector<Area> kept_;

    void add(void* at, size_t size) {
        const auto* p = static_cast<const unsigned char*>(at);
        kept_.push_back({at, std::vector<unsigned char>(p, p + size)});
    }
};
