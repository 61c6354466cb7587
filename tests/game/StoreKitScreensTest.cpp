// The payment queue's updates as the purchase client sorts them: what was submitted before is read
// from the device settings the menus keep, so the sort runs with the menus' store of them.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuLGM.h"
#include "Game/storekit/CStore.h"
#include "Game/storekit/CStoreFacade.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace storekit_test {

// A payment queue that records what is finished.
class RecordingQueue : public SKPaymentQueue {
public:
    void addTransactionObserver(SKPaymentTransactionObserver*) override {}
    void removeTransactionObserver(SKPaymentTransactionObserver*) override {}
    void addPayment(const std::string& id, int) override { payments.push_back(id); }
    void finishTransaction(const SKPaymentTransaction& t) override { finished.push_back(t.transactionIdentifier); }
    void startProductsRequest(const std::set<std::string>&, SKProductsRequestDelegate*) override {}
    void cancelProductsRequests(SKProductsRequestDelegate*) override {}
    std::vector<std::string> payments;
    std::vector<std::string> finished;
};

// A plain function pointer serves as the callback, so its results land in file-level variables.
// They outlive a test, which is why the test clears both before it starts.
std::vector<std::string> s_batchIds;
int s_batches = 0;
void RecordBatch(const SKTransactionList& transactions, void*)
{
    ++s_batches;
    for (const SKTransactionPtr& t : transactions)
        s_batchIds.push_back(t->transactionIdentifier);
}

// All transactions share one product, so identifier and state are the only things that can steer
// the sort.
SKTransactionPtr Transaction(const char* id, int state)
{
    auto t = std::make_shared<SKPaymentTransaction>();
    t->transactionIdentifier = id;
    t->productIdentifier = "com.reef.gem60";
    t->transactionState = state;
    return t;
}

TEST(CStoreTest, SortsEachQueueUpdateAndHandsOnWhatNeedsTheFacade)
{
    testkit::TempDir dir;
    // The directory is switched before the config is released and "done" is saved, so the
    // submitted record belongs to this test's own settings.
    Game::SetDocumentDirectory(dir.path() + "/");
    LGM::ReleaseLocalConfig();
    SaveInAppPurchaseTransaction("done");
    RecordingQueue queue;
    // The queue is installed before a store exists. The inner scope then ends both stores while
    // the queue is still the default, and the pointer is cleared before the local queue goes away.
    SKPaymentQueue::SetDefaultQueue(&queue);
    s_batchIds.clear();
    s_batches = 0;
    {
        CStore store;
        store.setCallbackTransaction(&RecordBatch, nullptr);
        // One list covers every outcome. "new" and "" are handed on only, "bad" is both finished
        // and handed on, "old" and "done" are finished only, and "wait" and the unknown state 9
        // are left alone.
        store.paymentQueueUpdatedTransactions(
            {Transaction("new", SKPaymentTransactionStatePurchased), Transaction("bad", SKPaymentTransactionStateFailed),
             Transaction("old", SKPaymentTransactionStateRestored), Transaction("wait", SKPaymentTransactionStatePurchasing),
             Transaction("done", SKPaymentTransactionStatePurchased), Transaction("", SKPaymentTransactionStatePurchased),
             Transaction("odd", 9)});
        EXPECT_EQ(1, s_batches);
        EXPECT_EQ((std::vector<std::string>{"new", "bad", ""}), s_batchIds) << "an empty id never counts as submitted";
        EXPECT_EQ((std::vector<std::string>{"bad", "old", "done"}), queue.finished);

        // The restored entry is finished inside the store and the purchasing one waits, so nothing
        // is left to hand on and the count stays at 1.
        store.paymentQueueUpdatedTransactions({Transaction("old2", SKPaymentTransactionStateRestored),
                                               Transaction("wait2", SKPaymentTransactionStatePurchasing)});
        EXPECT_EQ(1, s_batches) << "no callback for an empty batch";
        store.buy("com.reef.gem60");
        EXPECT_EQ((std::vector<std::string>{"com.reef.gem60"}), queue.payments);

        CStore unset; // callbacks never set: logged, not called
        unset.paymentQueueUpdatedTransactions({Transaction("x", SKPaymentTransactionStatePurchased)});
        unset.productsRequestDidReceiveResponse({});
    }
    SKPaymentQueue::SetDefaultQueue(nullptr);
    LGM::ReleaseLocalConfig();
}

} // namespace storekit_test
