/*
 * Stands between the platform's payment queue and the game's two purchase callbacks. Product
 * requests and payments go out through the default SKPaymentQueue, and are logged and dropped when
 * there is none. Answers come back through productsRequestDidReceiveResponse and
 * paymentQueueUpdatedTransactions, which pass them to the callbacks. A new purchase stays
 * unfinished in the queue until confirmTransactionCompleted is called for it, while failed,
 * restored and already submitted transactions are finished here.
 */
#include "Game/storekit/CStore.h"

#include "Game/Network/CGameSession.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <ctime>

std::string CStore::NowText()
{
    const std::time_t now = std::time(nullptr);
    char text[32] = {};
    // ctime_r writes up to 26 bytes, and its text ends in a newline that goes into the log lines
    // too.
    ctime_r(&now, text);
    return text;
}

CStore::~CStore()
{
    // The requests were started with this object as their receiver, so they are cancelled before
    // it goes away.
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        queue->cancelProductsRequests(this);
}

void CStore::setCallbackProduct(CStoreProductCallback callback, void* caller)
{
    m_callbackProduct = callback;
    // One caller pointer serves both callbacks, and the later registration replaces it, so both
    // must pass the same caller.
    m_caller = caller;
}

void CStore::setCallbackTransaction(CStoreTransactionCallback callback, void* caller)
{
    m_callbackTransaction = callback;
    m_caller = caller;
}

void CStore::requestProductData(const std::set<std::string>& identifiers)
{
    LOG_I("CStore::requestProductData: kMyFeatureIdentifiers size:%d on time:%s", (int)identifiers.size(),
          NowText().c_str());
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        queue->startProductsRequest(identifiers, this);
    else
        LOG_E("no platform store: product request dropped");
}

void CStore::productsRequestDidReceiveResponse(const SKProductsResponse& response)
{
    std::string message;
    LOG_I("CStore::productsRequest: Product found on time:%s", NowText().c_str());
    if (response.products.empty())
        LOG_I("none");
    for (size_t i = 0; i < response.products.size(); ++i) {
        LOG_I("%s", response.products[i].productIdentifier.c_str());
        // The log lists all identifiers, but the portal message names just the first of each kind:
        // found a and b, missing c gives "product: a, product not found: c".
        if (i == 0)
            message += "product: " + response.products[i].productIdentifier;
    }
    LOG_I("CStore::productsRequest: Product not found :");
    if (response.invalidProductIdentifiers.empty())
        LOG_I("none");
    for (size_t i = 0; i < response.invalidProductIdentifiers.size(); ++i) {
        LOG_I("%s", response.invalidProductIdentifiers[i].c_str());
        if (i == 0)
            message += (message.empty() ? "" : ", ") + std::string("product not found: ") +
                       response.invalidProductIdentifiers[i];
    }
    ui::World().PortalLog("iap", message);
    // The callback gets only the products found, and it is called with an empty list too, so it
    // must cope with one.
    if (m_callbackProduct)
        m_callbackProduct(response.products, m_caller);
    else
        LOG_E("product answer without a product callback");
}

void CStore::buy(const std::string& productIdentifier)
{
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        queue->addPayment(productIdentifier, 1);
    else
        LOG_E("no platform store: payment for %s dropped", productIdentifier.c_str());
}

void CStore::confirmTransactionCompleted(const SKPaymentTransaction& transaction)
{
    LOG_I("paymentQueue finishTransaction %s, %s", transaction.productIdentifier.c_str(),
          transaction.transactionIdentifier.c_str());
    // Ends the wait of a purchase that paymentQueueUpdatedTransactions left in the queue.
    if (SKPaymentQueue* queue = SKPaymentQueue::defaultQueue())
        queue->finishTransaction(transaction);
}

void CStore::completeTransaction(const SKTransactionList& transactions)
{
    if (m_callbackTransaction)
        m_callbackTransaction(transactions, m_caller);
    else
        LOG_E("%d transactions without a transaction callback", (int)transactions.size());
}

void CStore::paymentQueueUpdatedTransactions(const SKTransactionList& transactions)
{
    SKPaymentQueue* queue = SKPaymentQueue::defaultQueue();
    // Collects what the game has to hear about; a new purchase, a failure and a restored
    // transaction in one update give a batch of two.
    SKTransactionList batch;
    batch.reserve(transactions.size());
    for (const SKTransactionPtr& transaction : transactions) {
        if (!transaction)
            continue;
        switch (transaction->transactionState) {
        case SKPaymentTransactionStatePurchased:
            LOG_I("SKPaymentTransactionStatePurchased: id:%s, transid:%s", transaction->productIdentifier.c_str(),
                  transaction->transactionIdentifier.c_str());
            // An unfinished transaction can be delivered again by the store. One that was already
            // submitted is only finished, so the purchase does not reach the callback twice.
            if (DidInAppPurchaseTransactionSubmit(transaction->transactionIdentifier.c_str())) {
                LOG_I("the transaction:%s already handled, finish it", transaction->transactionIdentifier.c_str());
                if (queue)
                    queue->finishTransaction(*transaction);
            } else {
                // Not finished here: finishing takes it off the queue, and it would not be
                // delivered again if the game stopped before handling it.
                batch.push_back(transaction);
            }
            break;
        case SKPaymentTransactionStateFailed:
            LOG_I("SKPaymentTransactionStateFailed: id:%s, transid:%s", transaction->productIdentifier.c_str(),
                  transaction->transactionIdentifier.c_str());
            // A failure needs no confirmation, so it is finished at once, but the callback is
            // still told of it.
            batch.push_back(transaction);
            if (queue)
                queue->finishTransaction(*transaction);
            break;
        case SKPaymentTransactionStateRestored:
            // Restored transactions are finished without being passed to the callback.
            if (queue)
                queue->finishTransaction(*transaction);
            break;
        // Other states, such as a purchase still in progress, are left in the queue untouched.
        default:
            break;
        }
    }
    // One call carries the whole batch, in the order received; with nothing to report the callback
    // is not called.
    if (!batch.empty())
        completeTransaction(batch);
}

void CStore::paymentQueueRemovedTransactions(const SKTransactionList& transactions)
{
    LOG_I("paymentQueue removedTransactions (size:%d):", (int)transactions.size());
    // Removal is only logged; no state here changes, and null entries are skipped.
    for (const SKTransactionPtr& transaction : transactions)
        if (transaction)
            LOG_I("%s, %s", transaction->productIdentifier.c_str(), transaction->transactionIdentifier.c_str());
}
