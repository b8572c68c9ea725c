/*
 * Keeps a table of command ranges and uses one search, from the newest entry back, both to run a
 * command and to update its item. The first entry that can serve the request ends the search;
 * FALSE means none could.
 */
#include "platform/cmdtarget.h"

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui)
{
    for (auto it = m_commandTable.rbegin(); it != m_commandTable.rend(); ++it) {
        if (id < it->first || id > it->last)
            continue;
        if (ui) {
            // An entry without an update handler still enables its command.
            if (!it->update && !it->handler)
                continue;
            ui->m_bHandled = true;
            if (it->update)
                it->update(ui);
            else
                ui->Enable(TRUE);
            return TRUE;
        }
        // An update-only entry is passed over here, so an older entry for the same id still runs
        // the command.
        if (!it->handler)
            continue;
        it->handler(id);
        return TRUE;
    }
    return FALSE;
}

void CCmdTarget::AddCommand(UINT id, std::function<void()> handler, UpdateHandler update)
{
    m_commandTable.push_back({id, id, [h = std::move(handler)](UINT) { h(); }, std::move(update)});
}

void CCmdTarget::AddCommandRange(UINT first, UINT last, Handler handler, UpdateHandler update)
{
    m_commandTable.push_back({first, last, std::move(handler), std::move(update)});
}

void CCmdTarget::AddUpdate(UINT id, UpdateHandler update)
{
    m_commandTable.push_back({id, id, {}, std::move(update)});
}
