#pragma once

#include "helpers/database-provider.helper.h"
#include "types/privacy-policy-status.h"

#include <QCoro/QCoroTask>

namespace app {

// The settings in the userData table. Reads take the first row; a read that
// finds no row first stores the default. Writes change every row (two first
// reads at start-up may each have inserted one) or insert a row holding only
// that column.
class UserService
{
public:
    // Statements run on the connection `database` gives.
    explicit UserService(DatabaseProvider database);

    // The number of wakes; 0 when never stored.
    QCoro::Task<int> wakeUpCalls();
    QCoro::Task<> setWakeUpCalls(int calls);
    // The count after one more wake: it stays at the largest int instead of overflowing.
    static int oneWakeMore(int calls);

    // REQUIRED when never stored; throws StoreError for a number outside 0 to 2.
    QCoro::Task<PrivacyPolicyStatus> privacyPolicyStatus();
    QCoro::Task<> setPrivacyPolicyStatus(PrivacyPolicyStatus status);

    // True only when the column holds 1.
    QCoro::Task<bool> isOnboardingComplete();
    QCoro::Task<> setOnboardingComplete(bool complete);

private:
    DatabaseProvider _database;
};

} // namespace app
