#pragma once

// The loading overlay a request may show until its reply or time-out. The
// application hub implements it; the network layer only asks for it.
class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;
};
