#pragma once
#include <cstdint>

#include "CDBTableMessage.h"
#include "DbConnection.h"
#include "MirrorWorld.h"
#include "RecordedPauses.h"

// The standard rows and message 12 at MirrorWorld::kNewest, and a message
// table of its own that copies from that main.db; its pauses are recorded.
struct OneMessageMirror {
    testsupport::RecordedPauses pauses;
    MirrorWorld world;
    CDBTableMessage table;
    DbConnection mainConnection{world.MainDbPathUtf8()};

    OneMessageMirror() {
        world.AddStandardRows();
        world.AddMessage(12, MirrorWorld::kNewest);
    }
    bool Sync() { return table.SincData(mainConnection); }
};
