#pragma once

#include "Recordset.h"

namespace engine {

// Cancels a pending AddNew or Edit when it goes out of scope, or at once with cancel(), and swallows
// any error from the cancel: on the way out of a failed write the failure worth telling is the
// write's, and a closed recordset has nothing pending. A write that succeeded leaves nothing pending,
// so the guard may stand around the whole write:
//
//     try {
//         engine::PendingEdit pending(rs);
//         rs.AddNew(); ... rs.Update();
//     } catch (...) { /* nothing half-written is pending here */ }
class PendingEdit {
public:
    explicit PendingEdit(Recordset& rs) noexcept : m_rs(&rs) {}
    explicit PendingEdit(Recordset* rs) noexcept : m_rs(rs) {} // none: nothing to cancel
    ~PendingEdit() { cancel(); }
    void cancel() noexcept
    {
        try {
            if (m_rs && m_rs->editMode() != Recordset::EditMode::None)
                m_rs->CancelUpdate();
        } catch (...) {
        }
    }
    PendingEdit(const PendingEdit&) = delete;
    PendingEdit& operator=(const PendingEdit&) = delete;

private:
    Recordset* m_rs;
};

} // namespace engine
