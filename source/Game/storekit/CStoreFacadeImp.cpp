/*
 * Links the facade to the platform store on the UI thread and takes a purchase from payment to
 * report. The observer callback collects transactions, and submitLastPurchase sends a saved
 * purchase first or else takes one held transaction. commitTransationToEcomm writes a successful
 * one to the user defaults, closes it on the platform only once it is written, and queues its
 * report. The facade's answer handler then calls back in to clear the saved copy. The free
 * functions at the end find the one bridge and mostly hop to the UI thread, so their callers must
 * not hold the facade lock.
 */
#include "Game/storekit/CStoreFacadeImp.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/game/Game.h"
#include "Game/storekit/CBase64.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/storekit/UserDefaults.h"
#include "base/thread/Logger.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/DeviceIdentity.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// Counts the automatic second attempts after the no-connection error -1009; buy() sets it back to
// 0, and one attempt is the limit.
std::atomic<int> g_tryBuyCountFor1009{0};

namespace {

// The saved texts are, by index: 0 product id, 1 receipt, 2 ggi, 3 uid, 4 transaction id, 5 date,
// 6 quantity. This order is what lies on disk, so changing it would misread a purchase saved by an
// earlier run.
constexpr size_t kSavedPurchaseTexts = 7;
// The bridge; made, used and dropped on the UI thread (the game thread reads it for the
// records while the bridge lives).
std::atomic<CStoreFacadeImp*> s_storeImp{nullptr};

// Blocks until fn has run, which is why callers may capture this. It is also entered from the UI
// thread itself, through initStoreMember, so the dispatcher has to cope with a nested call. If the
// call is not taken, the caller simply goes on after the log line.
void OnUiThread(const std::function<void()>& fn)
{
    if (!UiDispatcher::Instance().RunAndWait(fn))
        LOG_E("store: the UI thread did not take the call");
}

template <size_t N>
void CopyField(const std::string& text, char (&out)[N])
{
    // Cuts to N - 1 characters and ends the text with a zero. Only log records are filled this
    // way; reports carry the full ids.
    std::snprintf(out, N, "%s", text.c_str());
}

} // namespace

// Null before the store is set up and after its release, so callers have to test it.
CStoreFacadeImp* GetStoreImp()
{
    return s_storeImp.load();
}

void CStoreFacadeImp::initStoreMember(CStoreFacade* facade)
{
    m_pStoreFacade = facade;
    m_currentTransaction.reset();
    m_currentBuyingProductIdFromApple.clear();
    m_store = std::make_unique<CStore>();
    m_store->setCallbackTransaction(&callbackStoreObserver, this);
    m_ggiNStr = facade->m_ggi;
    m_productSet.clear();
    // Sets the facade's pending flag, which makes update() submit a purchase left by an earlier
    // run.
    hasPendingPurchaseInHardDisk();
    // Observing starts last. The platform may deliver unfinished transactions as soon as it has an
    // observer, and the callback and the pending flag must be in place by then.
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        queue->addTransactionObserver(m_store.get());
    else
        LOG_E("no platform store: purchases are not possible");
}

void CStoreFacadeImp::releaseStoreMember()
{
    // The queue was given a raw pointer to m_store, so it has to be unregistered before the
    // bridge, which owns the store, is deleted.
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        if (m_store)
            queue->removeTransactionObserver(m_store.get());
}

void CStoreFacadeImp::hasPendingPurchaseInHardDisk()
{
    OnUiThread([this] { hasPendingPurchaseInHardDisk_MainThread(); });
}

void CStoreFacadeImp::hasPendingPurchaseInHardDisk_MainThread()
{
    // Looks only for the key; whether the saved texts can be used is checked later in
    // submitLastPurchase.
    m_pStoreFacade->m_pendingInDisk = UserDefaults::standardUserDefaults().hasObjectForKey(m_pStoreFacade->m_pendingKey);
}

void CStoreFacadeImp::ClearIAPsavedInDisk()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (defaults.hasObjectForKey(m_pStoreFacade->m_pendingKey))
        defaults.removeObjectForKey(m_pStoreFacade->m_pendingKey);
    // Synchronized even when the key is already gone: after a failed write it is missing in memory
    // while the file still holds it, and this second call is what brings the file up to date.
    m_clearUnwritten = !defaults.synchronize();
    // The file still holds the purchase: the next submission clears it again instead of sending it.
    if (m_clearUnwritten)
        LOG_E("the answered purchase could not be cleared from the user defaults: retried at the next submission");
    // The purchase had no copy on disk, so its platform transaction was kept open as the only
    // backup. Its report is now answered and it can be closed.
    if (m_unsavedTransaction) {
        m_store->confirmTransactionCompleted(*m_unsavedTransaction);
        m_unsavedTransaction.reset();
    }
}

void CStoreFacadeImp::transformProductSet()
{
    // Rebuilt for each request; being a set, it asks for a product id once even if the operator
    // lists it twice.
    m_productSet.clear();
    ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
    for (const CSTORE_ITEM& item : m_pStoreFacade->m_items)
        m_productSet.insert(item.pid);
}

void CStoreFacadeImp::GetProductPrice()
{
    transformProductSet();
    // The store keeps one caller pointer for both callbacks, so this must be the same bridge that
    // initStoreMember passed, or the transaction callback would get the wrong object.
    m_store->setCallbackProduct(&callbackStoreProductArray, this);
    m_store->requestProductData(m_productSet);
}

void CStoreFacadeImp::callbackStoreProductArray(const std::vector<SKProduct>& products, void* user)
{
    auto* bridge = static_cast<CStoreFacadeImp*>(user);
    LOG_I("CStoreFacadeImp::callbackStoreProductArray : product count:%d on time:%s", (int)products.size(),
          CStore::NowText().c_str());
    for (const SKProduct& product : products)
        LOG_I("%s, %s, %s, %s", product.productIdentifier.c_str(), product.localizedTitle.c_str(),
              product.localizedDescription.c_str(), product.price.c_str());
    // The lock covers both the flag and the price update, so update() cannot hand out a list that
    // is half changed.
    ScopedLock<Mutex> lock(bridge->m_pStoreFacade->m_lock);
    bridge->m_pStoreFacade->m_listParsed = true;
    bridge->updateStoreItem(products);
}

// "0.99" with "en_US" cuts out "US" and gives "$0.99". A locale without an underscore, or a region
// not in the table, gives the bare number.
std::string CStoreFacadeImp::FormatPrice(const std::string& price, const std::string& locale)
{
    struct Currency {
        const char* region;
        const char* symbol;
    };
    static const Currency kCurrencies[] = {{"US", "$"}, {"CA", "$"}, {"AU", "$"}, {"GB", "£"}, {"JP", "¥"},
                                           {"CN", "¥"}, {"DE", "€"}, {"FR", "€"}, {"IT", "€"}, {"ES", "€"}};
    const size_t cut = locale.find('_');
    const std::string region = cut == std::string::npos ? std::string() : locale.substr(cut + 1);
    for (const Currency& currency : kCurrencies)
        if (region == currency.region)
            return currency.symbol + price;
    return price;
}

// Runs under the lock its caller holds. Prices are cleared, filled in and then marked: an item at
// "$ 4.99" that the platform does not list is emptied by the first loop and ends as "Error!".
void CStoreFacadeImp::updateStoreItem(const std::vector<SKProduct>& products)
{
    std::vector<CSTORE_ITEM>& items = m_pStoreFacade->m_items;
    // What the platform does not sell cannot be bought, whatever the operator's price says.
    for (CSTORE_ITEM& item : items)
        if (std::none_of(products.begin(), products.end(),
                         [&](const SKProduct& product) { return product.productIdentifier == item.pid; }))
            item.price.clear();
    for (const SKProduct& product : products) {
        // A product with a missing text is skipped as a whole, so the item keeps the operator's
        // name and price rather than a mix of both sources.
        if (product.productIdentifier.empty() || product.localizedDescription.empty() ||
            product.localizedTitle.empty() || product.priceLocale.empty() || product.price.empty())
            continue;
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const CSTORE_ITEM& item) { return item.pid == product.productIdentifier; });
        // A product the operator did not list is ignored; the platform's answer adds no items.
        if (it == items.end())
            continue;
        it->name = product.localizedTitle;
        it->description = product.localizedDescription;
        it->price = FormatPrice(product.price, product.priceLocale);
    }
    for (CSTORE_ITEM& item : items)
        if (item.price.empty())
            item.price = "Error!";
}

void CStoreFacadeImp::buy()
{
    // A new attempt by the player starts with a fresh allowance for the automatic retry and
    // without the last error code.
    g_bInterruptedInPurchasing = false;
    g_tryBuyCountFor1009 = 0;
    m_pStoreFacade->m_lastError = 0;
    OnUiThread([this] { buyCoreFunc(); });
}

void CStoreFacadeImp::buyCoreFunc()
{
    {
        ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
        // Remembered before the payment starts, because callbackStoreObserver compares incoming
        // transactions with it to recognise the player's own purchase. The automatic retry comes
        // through here as well and buys the same stored id.
        m_currentBuyingProductIdFromApple = m_pStoreFacade->m_buyProductId.value_or(std::string());
    }
    m_store->buy(m_currentBuyingProductIdFromApple);
}

void CStoreFacadeImp::callbackStoreObserver(const SKTransactionList& transactions, void* user)
{
    auto* bridge = static_cast<CStoreFacadeImp*>(user);
    CStoreFacade* facade = bridge->m_pStoreFacade;
    LOG_I("CStoreFacadeImp::callbackStoreObserver: transacion size: %d on time:%s", (int)transactions.size(),
          CStore::NowText().c_str());
    if (!transactions.empty() && transactions.front()) {
        const SKPaymentTransaction& first = *transactions.front();
        LOG_I("callbackStoreObserver: product:%s, id:%s, state:%d, err:%s", first.productIdentifier.c_str(),
              first.transactionIdentifier.c_str(), first.transactionState,
              first.error ? first.error->localizedDescription.c_str() : "nil");
    }
    ScopedLock<Mutex> lock(facade->m_lock);
    // A batch is adopted if it is empty, if its first transaction is for the product being bought,
    // or if no saved purchase awaits an answer. Otherwise a foreign purchase would compete with
    // the saved one for the single slot on disk.
    if (transactions.empty() ||
        (transactions.front() && transactions.front()->productIdentifier == bridge->m_currentBuyingProductIdFromApple) ||
        !UserDefaults::standardUserDefaults().hasObjectForKey(facade->m_pendingKey))
        facade->m_reportNext = true;
    // The flag may also be up from an earlier batch that update() has not handled yet; this batch
    // then joins it.
    if (!facade->m_reportNext)
        return; // left unfinished on the platform queue
    // A new batch joins the held transactions, each once.
    for (const SKTransactionPtr& transaction : transactions) {
        // Nulls are dropped here, which lets recordAppleTransaction and the commit use the held
        // pointers without a test.
        if (!transaction)
            continue;
        // The platform can deliver a transaction more than once. Equal ids count as the same one,
        // but empty ids do not, so two transactions without an id are told apart by their
        // pointers.
        const bool held = std::any_of(bridge->m_transactions.begin(), bridge->m_transactions.end(),
                                      [&](const SKTransactionPtr& known) {
                                          return known == transaction ||
                                                 (!transaction->transactionIdentifier.empty() &&
                                                  known->transactionIdentifier == transaction->transactionIdentifier);
                                      });
        if (!held)
            bridge->m_transactions.push_back(transaction);
    }
    // update() decides by this count and does not look at the list, so whatever changes
    // m_transactions has to set it under the same lock.
    facade->m_transactionCount = static_cast<int>(bridge->m_transactions.size());
}

void CStoreFacadeImp::ClearTransactions()
{
    ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
    m_transactions.clear();
    m_pStoreFacade->m_transactionCount = 0;
}

void CStoreFacadeImp::recordAppleTransaction()
{
    // Reached from the game thread inside update(), which already holds this lock; the UI thread
    // changes the list under it too.
    ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
    for (const SKTransactionPtr& transaction : m_transactions) {
        LOG_I("record transaction %s, %s", transaction->productIdentifier.c_str(),
              transaction->transactionIdentifier.c_str());
        AppleTransactionRecord record;
        CopyField(transaction->transactionIdentifier, record.transactionId);
        // A failure without an error object is still recorded as failed, with code 0 and empty
        // texts, so it is not logged as a success.
        if (transaction->transactionState == SKPaymentTransactionStateFailed && transaction->error) {
            record.failed = 1;
            record.code = transaction->error->code;
            CopyField(transaction->error->localizedDescription, record.description);
            CopyField(transaction->error->localizedFailureReason, record.reason);
        } else if (transaction->transactionState == SKPaymentTransactionStateFailed) {
            record.failed = 1;
        }
        const size_t dot = transaction->productIdentifier.rfind('.');
        std::string tail =
            dot == std::string::npos ? transaction->productIdentifier : transaction->productIdentifier.substr(dot + 1);
        std::snprintf(record.product, 31, "%s", tail.c_str());
        m_pStoreFacade->m_appleRecords.push_back(record);
    }
}

// Needs exactly seven texts, as the loop does not check; submitLastPurchase tests the size of what
// it read from disk. The names "pid", "uid" and "transid" are read back by
// callbackCommitReceivedData, so they have to stay the same in both places.
void CStoreFacadeImp::QueueReport(const std::vector<std::string>& saved)
{
    kqv::string_t<64> serial;
    vkrn::GetDeviceSN(serial);
    static const char* const kKeys[kSavedPurchaseTexts] = {"pid",     "receipt",   "ggi",     "uid",
                                                           "transid", "transdate", "quantity"};
    ParamList params;
    for (size_t i = 0; i < kSavedPurchaseTexts; ++i)
        params.set(kKeys[i], saved[i].c_str(), true);
    params.set("udid", serial.c_str(), true);
    m_pStoreFacade->Http().initSubmitTransaction(&CStoreFacade::callbackCommitReceivedData, m_pStoreFacade, params);
}

void CStoreFacadeImp::submitLastPurchase()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Before anything is read: the file may still hold a purchase that was answered, and reading
    // it first could send it again.
    if (m_clearUnwritten)
        ClearIAPsavedInDisk();
    // A purchase held only in memory is written as soon as the directory takes it.
    if (m_pStoreFacade->m_purchaseUnsaved && defaults.synchronize())
        m_pStoreFacade->m_purchaseUnsaved = false;
    // A saved purchase goes before the held ones because there is a single slot: committing
    // another transaction first would overwrite it before its answer came.
    std::vector<std::string> saved;
    if (defaults.objectForKey(m_pStoreFacade->m_pendingKey, &saved)) {
        if (saved.size() != kSavedPurchaseTexts) {
            // Nothing could report it: it goes, so that the adopted purchases are not held up forever.
            LOG_E("saved purchase has %d texts, not %d: dropped", (int)saved.size(), (int)kSavedPurchaseTexts);
        } else if (DidInAppPurchaseTransactionSubmit(saved[4].c_str())) {
            // Answered already (its clear was still on its way, or failed): never reported twice.
            LOG_W("saved purchase %s was answered already: cleared, not sent again", saved[4].c_str());
        } else {
            // One report of it at a time: a second would be credited twice by a lax operator.
            if (m_pStoreFacade->Http().IsReportQueued(saved[4]))
                return;
            {
                ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
                // After a restart the id is known only from disk, so it is put back here for the
                // report now going out.
                m_pStoreFacade->m_reportTransactionId = saved[4];
            }
            LOG_N("submit saved purchase %s, transaction %s", saved[0].c_str(), saved[4].c_str());
            QueueReport(saved);
            return;
        }
        // Reached by the two dropped cases only. The slot is free again, so the call carries on
        // with a held transaction instead of ending here.
        ClearIAPsavedInDisk();
        m_pStoreFacade->m_pendingInDisk = false;
        m_pStoreFacade->m_submittingPending = false;
    }
    SKTransactionPtr last;
    {
        ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
        if (m_transactions.empty())
            return;
        // The newest goes first, one per call. With A, B and C held, C is committed and the count
        // falls to 2; the answer to its report lets update() call again for B.
        last = m_transactions.back();
        m_transactions.pop_back();
        m_pStoreFacade->m_transactionCount = static_cast<int>(m_transactions.size());
    }
    commitTransationToEcomm(last);
}

// For outcomes that need no report, such as a cancelled payment. Without a buy callback the result
// is dropped, so it cannot surface later in an unrelated purchase.
void CStoreFacadeImp::PostBuyResult(InAppPurchaseBuyError result)
{
    ScopedLock<Mutex> lock(m_pStoreFacade->m_lock);
    if (!m_pStoreFacade->m_buyCallback)
        return;
    m_pStoreFacade->m_buyResult = result;
    m_pStoreFacade->m_buyResultReady = true;
}

void CStoreFacadeImp::commitTransationToEcomm(const SKTransactionPtr& transaction)
{
    LOG_I("commit transaction %s, %s", transaction->productIdentifier.c_str(),
          transaction->transactionIdentifier.c_str());
    CStoreFacade* facade = m_pStoreFacade;
    // A failed payment is neither saved nor reported; this branch returns in each of its cases.
    if (transaction->transactionState == SKPaymentTransactionStateFailed) {
        if (!transaction->error) {
            LOG_I("CStoreFacadeImp::commitTransationToEcomm: failed (transaction.error == nil)");
            PostBuyResult(IAP_BUY_FAILED);
            return;
        }
        const SKError& error = *transaction->error;
        facade->m_lastError = error.code;
        LOG_I("error code:%d", error.code);
        // The first -1009 finds the count at 0, raises it to 1 and buys again without posting a
        // result, so the player sees only the outcome of the second attempt. Another -1009 finds 1
        // and falls through to the failure below.
        if (error.code == SKErrorNotConnectedToInternet && g_tryBuyCountFor1009 <= 0 && !g_bInterruptedInPurchasing) {
            LOG_I("retry buying for error -1009");
            ++g_tryBuyCountFor1009;
            buyCoreFunc();
            return;
        }
        {
            ScopedLock<Mutex> lock(facade->m_lock);
            // An empty description does not wipe an earlier text that nobody has read yet.
            if (!error.localizedDescription.empty())
                facade->m_lastErrorDescription = error.localizedDescription;
        }
        if (error.code == SKErrorPaymentCancelled) {
            LOG_I("CStoreFacadeImp::commitTransationToEcomm: player cancel current payment");
            PostBuyResult(IAP_BUY_CANCELLED);
        } else {
            LOG_N("payment failed: error %d (%s)", error.code, error.localizedDescription.c_str());
            PostBuyResult(IAP_BUY_FAILED);
        }
        return;
    }
    std::vector<std::string> saved(kSavedPurchaseTexts);
    {
        ScopedLock<Mutex> lock(facade->m_lock);
        facade->m_reportProductId = transaction->productIdentifier;
        facade->m_reportTransactionId = transaction->transactionIdentifier;
        // The uid is saved with the purchase, so a report sent after a restart or a change of
        // account still credits the player who paid.
        saved[3] = facade->m_uid;
    }
    m_currentTransaction = transaction;
    saved[0] = transaction->productIdentifier;
    // The receipt is raw data, while the saved list and the request hold texts, hence the
    // encoding.
    CBase64::encode(&transaction->transactionReceipt, &saved[1]);
    saved[2] = m_ggiNStr;
    saved[4] = transaction->transactionIdentifier;
    saved[5] = transaction->transactionDate;
    saved[6] = std::to_string(transaction->quantity);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(facade->m_pendingKey, saved);
    // Closed on the platform only after the copy is on disk. In the other order, a crash between
    // the two steps would lose a paid purchase, as the platform would not deliver it again.
    if (defaults.synchronize()) {
        m_store->confirmTransactionCompleted(*transaction);
    } else {
        // Without a saved copy it lives in memory, is sent until answered, and the platform keeps
        // it open till then, to deliver it again to a later start.
        LOG_E("purchase %s not saved: kept in memory, its platform transaction stays open", saved[4].c_str());
        m_unsavedTransaction = transaction;
        facade->m_purchaseUnsaved = true;
    }
    // Queued whether or not the write succeeded; the report is built from the texts in memory.
    QueueReport(saved);
}

void InitStoreMemberOnIPhone()
{
    Game* game = Game::getInstance();
    InitStoreMemberWith(game ? game->GetStore() : nullptr);
}

void InitStoreMemberWith(CStoreFacade* facade)
{
    OnUiThread([facade] {
        // The test and the creation both run on the UI thread, so two callers cannot make two
        // bridges. A second call, or one without a facade, changes nothing.
        if (!facade || s_storeImp.load())
            return;
        auto* bridge = new CStoreFacadeImp();
        s_storeImp = bridge;
        bridge->initStoreMember(facade);
    });
}

void ReleaseStoreMemberOnIPhone()
{
    OnUiThread([] {
        // Swapped to null before the teardown, so later calls find no bridge, and a repeated
        // release does nothing.
        CStoreFacadeImp* bridge = s_storeImp.exchange(nullptr);
        if (!bridge)
            return;
        bridge->releaseStoreMember();
        delete bridge;
    });
}

void BuyOnIphone()
{
    // No hop here, because the bridge's buy() makes its own after resetting the retry state.
    if (CStoreFacadeImp* bridge = s_storeImp.load())
        bridge->buy();
    else
        LOG_E("store not set up: nothing bought");
}

void GetProductPriceOnIPhone()
{
    OnUiThread([] {
        // The pointer is loaded inside the UI-thread call, where the bridge is also deleted, so it
        // cannot go away between the test and the use. The three functions below do the same.
        if (CStoreFacadeImp* bridge = s_storeImp.load())
            bridge->GetProductPrice();
    });
}

void ClearIAPsavedInDiskOnIPhone()
{
    // Returns after the clear has run, so the answer handler lowers its pending flags only once
    // the saved copy has been dealt with.
    OnUiThread([] {
        if (CStoreFacadeImp* bridge = s_storeImp.load())
            bridge->ClearIAPsavedInDisk();
    });
}

void ReleaseCurrentTransactionOnIphone()
{
    OnUiThread([] {
        if (CStoreFacadeImp* bridge = s_storeImp.load())
            bridge->ReleaseCurrentTransaction();
    });
}

void submitLastPurchaseOnIphone()
{
    // Without a bridge nothing is submitted and nothing is logged.
    OnUiThread([] {
        if (CStoreFacadeImp* bridge = s_storeImp.load())
            bridge->submitLastPurchase();
    });
}

void RecordAppleTransactionOnIphone()
{
    // Stays on the calling thread on purpose: update() calls it with the facade lock held, and
    // waiting for the UI thread there could deadlock.
    if (CStoreFacadeImp* bridge = s_storeImp.load())
        bridge->recordAppleTransaction();
}
