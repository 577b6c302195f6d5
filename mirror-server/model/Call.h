/*
 * Declares the call object as a DataObject over ICall whose row lives either in the call members'
 * table or in the calls' table. The simple getters each read one named column through the
 * DataObject helpers. The id, status, loading, users and conversation have code of their own in
 * Call.cpp. The KV_NOT_IMPLEMENTED entries cover the rest of ICall, and the tests expect those
 * members to answer E_NOTIMPL.
 */
#pragma once
#include "DataObject.h"
#include "IdEncoding.h"
#include "RelvabindLib.h"

// A call as one of its members sees it (the creator sets the table, the
// call members' table or the calls' table).
class Call : public DataObject<Call, ICall> {
public:
    STDMETHODIMP get_Id(LONG* out) override;
    // Decodes with the same tag that get_Id encodes with, so an id taken from one call object can
    // be put into another to reach the same row; 173 gives row 5.
    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id_encoding::Decode(id, id_encoding::kCallTag));
        return S_OK;
    }
    STDMETHODIMP get_Timestamp(DATE* out) override { return GetDateProperty("start_timestamp", out); }
    // The partner columns are read from whatever row this object points at, so their meaning
    // depends on the table the creator set.
    STDMETHODIMP get_PartnerHandle(BSTR* out) override { return GetStringProperty("identity", out); }
    STDMETHODIMP get_PartnerDisplayName(BSTR* out) override { return GetStringProperty("dispname", out); }
    KV_NOT_IMPLEMENTED(get_ConferenceId, LONG*)
    STDMETHODIMP get_Type(TCallType* out) override { return GetEnumProperty("type", out); }
    STDMETHODIMP get_Status(TCallStatus* out) override;
    KV_NOT_IMPLEMENTED(put_Status, TCallStatus)
    STDMETHODIMP get_FailureReason(TCallFailureReason* out) override { return GetEnumProperty("failurereason", out); }
    KV_NOT_IMPLEMENTED(get_Subject, BSTR*)
    STDMETHODIMP get_PstnNumber(BSTR* out) override { return GetStringProperty("pstn_feedback", out); }
    // A NULL duration reads as 0 with S_OK, as the bare row in the tests shows.
    STDMETHODIMP get_Duration(LONG* out) override { return GetIntProperty("call_duration", out); }
    STDMETHODIMP get_PstnStatus(BSTR* out) override { return GetStringProperty("pstn_statustext", out); }
    KV_NOT_IMPLEMENTED(put_Seen, VARIANT_BOOL)
    KV_NOT_IMPLEMENTED(Hold)
    KV_NOT_IMPLEMENTED(Resume)
    KV_NOT_IMPLEMENTED(Finish)
    KV_NOT_IMPLEMENTED(Answer)
    KV_NOT_IMPLEMENTED(put_DTMF, BSTR)
    KV_NOT_IMPLEMENTED(get_Participants, IParticipantCollection**)
    KV_NOT_IMPLEMENTED(Join, LONG)
    KV_NOT_IMPLEMENTED(get_VmDuration, LONG*)
    KV_NOT_IMPLEMENTED(get_VmAllowedDuration, LONG*)
    KV_NOT_IMPLEMENTED(get_VideoStatus, TCallVideoStatus*)
    KV_NOT_IMPLEMENTED(get_VideoSendStatus, TCallVideoSendStatus*)
    KV_NOT_IMPLEMENTED(get_VideoReceiveStatus, TCallVideoSendStatus*)
    KV_NOT_IMPLEMENTED(StartVideoSend)
    KV_NOT_IMPLEMENTED(StopVideoSend)
    KV_NOT_IMPLEMENTED(StartVideoReceive)
    KV_NOT_IMPLEMENTED(StopVideoReceive)
    KV_NOT_IMPLEMENTED(RedirectToVoicemail)
    KV_NOT_IMPLEMENTED(Forward)
    KV_NOT_IMPLEMENTED(get_Rate, LONG*)
    KV_NOT_IMPLEMENTED(get_RateCurrency, BSTR*)
    KV_NOT_IMPLEMENTED(get_RatePrecision, LONG*)
    KV_NOT_IMPLEMENTED(get_InputDevice, TCallIoDeviceType, BSTR*)
    KV_NOT_IMPLEMENTED(put_InputDevice, TCallIoDeviceType, BSTR)
    KV_NOT_IMPLEMENTED(get_OutputDevice, TCallIoDeviceType, BSTR*)
    KV_NOT_IMPLEMENTED(put_OutputDevice, TCallIoDeviceType, BSTR)
    KV_NOT_IMPLEMENTED(get_CaptureMicDevice, TCallIoDeviceType, BSTR*)
    KV_NOT_IMPLEMENTED(put_CaptureMicDevice, TCallIoDeviceType, BSTR)
    KV_NOT_IMPLEMENTED(get_InputStatus, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_ForwardedBy, BSTR*)
    KV_NOT_IMPLEMENTED(get_Seen, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_CanTransfer, BSTR, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_TransferStatus, TCallStatus*)
    KV_NOT_IMPLEMENTED(get_TransferActive, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_TransferredBy, BSTR*)
    KV_NOT_IMPLEMENTED(get_TransferredTo, BSTR*)
    KV_NOT_IMPLEMENTED(Transfer, BSTR)
    KV_NOT_IMPLEMENTED(get_TargetIdentity, BSTR*)
    STDMETHODIMP Load(SAFEARRAY* values, LONG* position) override;
    // Accepts any value and changes nothing; the tests check that the row id stays as it was.
    STDMETHODIMP put_IdFromMember(LONG) override { return S_OK; }
    STDMETHODIMP get_Users(IUserCollection** out) override;
    STDMETHODIMP get_Conversation(IConversation** out) override;

    // The messenger's call status as a TCallStatus.
    static TCallStatus StatusFromStored(long stored);

private:
    // The id of the conversation the call belongs to; -1 when none is known.
    long ConversationId() const;

    // The row id most recently read by Load; -1 before any load.
    long m_loadedId = -1;
    // Set once Load has read a row id.
    bool m_loaded = false;
};
