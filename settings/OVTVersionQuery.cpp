/*
 * Runs one blocking package lookup at a time on a worker thread and hands the text to the main
 * queue, where m_running is cleared again; start and the destructor both join that thread.
 */
#include "settings/OVTVersionQuery.h"

#include "platform/foundation/Dispatch.h"
#include "settings/OVTPackageVersion.h"

OVTVersionQuery::~OVTVersionQuery()
{
    *m_alive = false;
    if (m_thread.joinable())
        m_thread.join();
}

std::string OVTVersionQuery::versionText()
{
    return qv::installedPackageVersion(qv::kQuillora8Package).value_or(std::string());
}

void OVTVersionQuery::start(std::function<void(const std::string& version)> arrived)
{
    if (m_running)
        return;
    // An earlier thread stays joinable after its answer has arrived, and assigning over a joinable
    // std::thread would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this, alive = m_alive, arrived = std::move(arrived)] {
        auto version = versionText();
        // `this` is touched only on the main queue, and only while `alive` says the query still exists.
        dispatch_async(dispatch_get_main_queue(), [this, alive, arrived, version = std::move(version)] {
            if (!*alive)
                return;
            // Cleared first, so that `arrived` may call start again at once.
            m_running = false;
            if (arrived)
                arrived(version);
        });
    });
}
