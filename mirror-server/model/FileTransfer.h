/*
 * Declares the transfer's COM properties, nearly all read-only. Each getter names one column and
 * lets DataObject's typed reader (enum, text or date) fetch it for the current row. Only the
 * identifier, the raw row id and the conversation have code of their own, kept in
 * FileTransfer.cpp.
 */
#pragma once
#include "DataObject.h"
#include "IdEncoding.h"
#include "RelvabindLib.h"

// A file transfer (table "[main].[Transfers]"). Clients know it by an
// identifier text derived from its row id.
class FileTransfer : public DataObject<FileTransfer, IFileTransfer> {
public:
    STDMETHODIMP get_Id(BSTR* out) override;
    STDMETHODIMP put_Id(BSTR id) override;
    STDMETHODIMP get_Type(TFileTransferType* out) override { return GetEnumProperty("type", out); }
    STDMETHODIMP get_Status(TFileTransferStatus* out) override { return GetEnumProperty("status", out); }
    STDMETHODIMP get_FailureReason(TFileTransferFailureReason* out) override {
        return GetEnumProperty("failurereason", out);
    }
    STDMETHODIMP get_PartnerHandle(BSTR* out) override { return GetStringProperty("partner_handle", out); }
    STDMETHODIMP get_PartnerDisplayName(BSTR* out) override { return GetStringProperty("partner_dispname", out); }
    STDMETHODIMP get_StartTime(DATE* out) override { return GetDateProperty("starttime", out); }
    STDMETHODIMP get_FinishTime(DATE* out) override { return GetDateProperty("finishtime", out); }
    STDMETHODIMP get_FilePath(BSTR* out) override { return GetStringProperty("filepath", out); }
    STDMETHODIMP get_Filename(BSTR* out) override { return GetStringProperty("filename", out); }
    // Byte counts come back as text, not as numbers, exactly as the column is read.
    STDMETHODIMP get_BytesPerSecond(BSTR* out) override { return GetStringProperty("bytespersecond", out); }
    STDMETHODIMP get_BytesTransferred(BSTR* out) override { return GetStringProperty("bytestransferred", out); }
    STDMETHODIMP put_RawId(LONG rowId) override;
    STDMETHODIMP get_Conversation(IConversation** out) override;

private:
    // The identifier text as last set: put_Id stores the caller's text verbatim, and put_RawId
    // stores the encoded number as text.
    winlib::BStr m_id;
};
