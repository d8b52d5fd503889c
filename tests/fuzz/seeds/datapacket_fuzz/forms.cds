<?xml version='1.0' encoding='UTF-8'?>
<!-- exported -->
<DATAPACKET Version='2.0'>
  <METADATA>
    <FIELDS>
      <FIELD attrname='Name' fieldtype='string' WIDTH='40'><PARAM Name='x' Value='y'/></FIELD>
    </FIELDS>
    <PARAMS/>
  </METADATA>
  <?hint x?>
  <ROWDATA>
    <ROW Name='&#65;&#x42;&lt;&gt;&amp;&quot;&apos;'/>
    <ROW Name="two
lines"/><![CDATA[ignored]]>
    <OTHER><ROW Name='not a row'/></OTHER>
  </ROWDATA>
</DATAPACKET>
<!-- end -->
