<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>
<FIELD attrname="Name" fieldtype="string" required="true" WIDTH="100"/>
<FIELD attrname="Country_ID" fieldtype="i4" required="true"/>
<FIELD attrname="RanNextPageStarts" fieldtype="r8"/>
<FIELD attrname="SubURLLastUsed" fieldtype="dateTime"/>
<FIELD attrname="EncodeURL" fieldtype="boolean"/>
</FIELDS><PARAMS DEFAULT_ORDER="1" PRIMARY_KEY="1" LCID="1033" AUTOINCVALUE="40"/></METADATA>
<ROWDATA>
<ROW ID="3" Name="yahoo" Country_ID="1" RanNextPageStarts="1.1" SubURLLastUsed="20240229T13:45:07250" EncodeURL="TRUE"/>
<ROW ID="1" Name="Google" Country_ID="1" EncodeURL="FALSE"/>
<ROW ID="7" Name="bing" Country_ID="2"/>
</ROWDATA></DATAPACKET>