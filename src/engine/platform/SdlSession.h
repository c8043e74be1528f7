#pragma once

namespace engine::platform {

// Keeps SDL, its font library and its image library started while any
// session lives; the last one to go shuts them down again. A session with
// video also starts SDL's video (a window's), which may fail where there is
// no display: `Ok` tells. Main thread only.
class SdlSession {
public:
    struct Options {
        bool video = false;
    };
    SdlSession() : SdlSession(Options{}) {}
    explicit SdlSession(Options options);
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    bool Ok() const { return ok_; }

private:
    bool counted_ = false;
    bool video_ = false;
    bool ok_ = false;
};

}  // namespace engine::platform
