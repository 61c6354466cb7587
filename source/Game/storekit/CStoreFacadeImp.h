#pragma once
#include "Game/storekit/CStore.h"
#include "Game/storekit/StoreTypes.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>

class CStoreFacade;

// The platform side of the store facade: owns the store wrapper, starts payments, asks for
// localized prices and turns every purchased transaction into a purchase report. A purchase is
// saved in the user defaults before its platform transaction is finished, and the saved copy
// goes only when the operator has answered. Its work runs on the UI thread.
class CStoreFacadeImp {
public:
    void initStoreMember(CStoreFacade* facade);
    void releaseStoreMember();
    void hasPendingPurchaseInHardDisk();
    void hasPendingPurchaseInHardDisk_MainThread();
    void ClearIAPsavedInDisk();
    void ReleaseCurrentTransaction() { m_currentTransaction.reset(); }
    void ReleaseProductSet() { m_productSet.clear(); }
    void transformProductSet();
    void GetProductPrice();
    void buy();
    void buyCoreFunc();
    void commitTransationToEcomm(const SKTransactionPtr& transaction);
    void updateStoreItem(const std::vector<SKProduct>& products);
    void submitLastPurchase();
    void recordAppleTransaction();
    void ClearTransactions();

    static void callbackStoreObserver(const SKTransactionList& transactions, void* bridge);
    static void callbackStoreProductArray(const std::vector<SKProduct>& products, void* bridge);

    CStore* GetStore() const { return m_store.get(); }
    CStoreFacade* GetFacade() const { return m_pStoreFacade; }
    const SKTransactionPtr& GetCurrentTransaction() const { return m_currentTransaction; }
    const std::string& GetCurrentBuyingProductId() const { return m_currentBuyingProductIdFromApple; }

    // The display price of a platform product in its locale's currency.
    static std::string FormatPrice(const std::string& price, const std::string& locale);

private:
    void PostBuyResult(InAppPurchaseBuyError result);
    void QueueReport(const std::vector<std::string>& saved);

    std::unique_ptr<CStore> m_store;
    CStoreFacade* m_pStoreFacade = nullptr;
    SKTransactionPtr m_currentTransaction;
    std::string m_currentBuyingProductIdFromApple;
    SKTransactionList m_transactions; // under the facade lock
    std::string m_ggiNStr;
    std::set<std::string> m_productSet;
    bool m_clearUnwritten = false; // the last clear of the saved purchase failed to reach the file
    // The purchase that could not be saved: its platform transaction is finished only once its
    // report is answered, so that the platform offers it again to a later start.
    SKTransactionPtr m_unsavedTransaction;
};

extern std::atomic<int> g_tryBuyCountFor1009;

// Entry points of the facade. Those marked UI run on the UI thread while the caller waits.
void InitStoreMemberOnIPhone();           // UI, for the game's facade
void InitStoreMemberWith(CStoreFacade* facade); // UI
void ReleaseStoreMemberOnIPhone();        // UI
void BuyOnIphone();                       // caller's thread; the payment starts on the UI thread
void GetProductPriceOnIPhone();           // UI
void ClearIAPsavedInDiskOnIPhone();       // UI
void ReleaseCurrentTransactionOnIphone(); // UI
void submitLastPurchaseOnIphone();        // UI
void RecordAppleTransactionOnIphone();    // caller's thread, facade lock held
// The bridge of the run, or null before the store is set up (UI thread; tests).
CStoreFacadeImp* GetStoreImp();
