#include "engine/Log.h"

int main() {
    engine::Log::Info("client: starting");
    return 0;
}
