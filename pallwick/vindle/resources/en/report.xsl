<?xml version="1.0" encoding="UTF-8"?>
<!-- HTML report of a comparison report XML ("comparison-export"): one self-contained page
     (all style in one element, no script, no external resource) with the title, the
     sources, the statistics per pair and, for text files, the lines side by side; for
     pictures, their sizes, miniatures and difference pictures (PNG side files named by
     the report), with PSNR and MSE when computed; for folders, the compared folders, one
     row per shown item with its sides' states and a link to its sub-report, the embedded
     sub-reports and the statistics. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>

  <xsl:variable name="three-way" select="count(/comparison-export/content-info/ancestor) &gt; 0"/>
  <xsl:variable name="images" select="/comparison-export/@object-type = 'image-file'"/>
  <xsl:variable name="folders" select="/comparison-export/@object-type = 'folder'"/>
  <xsl:variable name="title">
    <xsl:choose>
      <xsl:when test="/comparison-export/@title != ''">
        <xsl:value-of select="/comparison-export/@title"/>
      </xsl:when>
      <xsl:when test="$images">Image comparison</xsl:when>
      <xsl:when test="$folders">Folder comparison</xsl:when>
      <xsl:otherwise>Text comparison</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:template match="/">
    <xsl:text disable-output-escaping="yes">&lt;!DOCTYPE html&gt;&#10;</xsl:text>
    <html lang="en">
      <head>
        <title><xsl:value-of select="$title"/></title>
        <style>
body { font-family: sans-serif; margin: 1.5em; color: #000; background: #fff; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.2em; margin-top: 1.5em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 2px 6px; vertical-align: top; }
th { background: #eee; text-align: left; }
table.stats td { text-align: right; }
table.details { width: 100%; table-layout: fixed; font-family: monospace; font-size: 0.9em; }
table.details td { border: none; border-left: 1px solid #ccc; white-space: pre-wrap; word-wrap: break-word; }
table.details td.num { width: 4em; text-align: right; color: #666; background: #f4f4f4; }
table.details td.empty { background: repeating-linear-gradient(45deg, #f6f6f6, #f6f6f6 4px, #e8e8e8 4px, #e8e8e8 8px); }
tr.skipped td { text-align: center; color: #666; background: #fafafa; font-style: italic; border-top: 1px dashed #aaa; border-bottom: 1px dashed #aaa; }
tr.conflict td { border-left: 3px solid #e60000; border-right: 3px solid #e60000; }
tr.conflict-start td { border-top: 3px solid #e60000; }
tr.conflict-last td { border-bottom: 3px solid #e60000; }
span.cc { color: #fff; background: #777; font-size: 0.8em; padding: 0 2px; border-radius: 2px; }
.AA, .AU { background: #b6d5e8; }
.AR { background: #cfa9ed; }
.AC, .CC, .CU { background: #c6ffc6; }
.AI, .CI { background: #c7f5aa; }
.RR, .RU { background: #ffcaff; }
.CR { background: #d3c9d3; }
.II, .IU, .IR { background: #f3f6d6; }
span.AA, span.AU { background: #8fb4d5; }
span.RR, span.RU { background: #ffa1ff; }
span.CC, span.CU, span.AC { background: #9aff9a; }
img { border: 1px solid #bbb; }
        </style>
        <xsl:if test="$folders">
          <style>
table.items td img { border: none; vertical-align: middle; margin-right: 3px; }
table.items td.difference, table.items td.conflict { background: #c6ffc6; }
table.items td.missing { background: #ffcaff; }
table.items td.added { background: #b6d5e8; }
table.items td.resolved_conflict { background: #e0e0e0; }
table.items td.ignored { color: #777; }
table.items tr.unresolved td.name { font-weight: bold; }
table.items span.indent { white-space: pre; }
          </style>
        </xsl:if>
      </head>
      <body>
        <h1><xsl:value-of select="$title"/></h1>
        <xsl:apply-templates select="comparison-export"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="comparison-export">
    <xsl:if test="content-info/*">
      <h2>Sources</h2>
      <table class="sources">
        <tr><th>Role</th><th>Name</th><th>Encoding</th><th>Origin</th><th>Lines</th><th>Error</th></tr>
        <xsl:apply-templates select="content-info/*"/>
      </table>
    </xsl:if>
    <xsl:if test="$images and details/source">
      <h2>Sources</h2>
      <table class="sources">
        <tr><th>Role</th><th>Name</th><th>Size</th><th>Error</th><th>Picture</th></tr>
        <xsl:apply-templates select="details/source" mode="image"/>
      </table>
    </xsl:if>
    <xsl:if test="statistics/all/pair">
      <h2>Statistics</h2>
      <xsl:choose>
        <xsl:when test="$images"><xsl:apply-templates select="statistics/all/pair" mode="image"/></xsl:when>
        <xsl:otherwise><xsl:apply-templates select="statistics/all/pair"/></xsl:otherwise>
      </xsl:choose>
    </xsl:if>
    <xsl:if test="$images and details/pair">
      <h2>Differences</h2>
      <xsl:apply-templates select="details/pair" mode="image"/>
    </xsl:if>
    <xsl:if test="@object-type = 'text-file' and details">
      <h2>Details</h2>
      <table class="details">
        <xsl:apply-templates select="details/line"/>
      </table>
    </xsl:if>
  </xsl:template>

  <!-- Folders: the sources, the items (one row per shown item, indented by its level), the
       statistics, then the embedded sub-reports, each under the anchor its item links to. -->
  <xsl:template match="comparison-export[@object-type = 'folder']">
    <xsl:variable name="sides" select="metadata/left | metadata/ancestor | metadata/right"/>
    <h2>Sources</h2>
    <table class="sources">
      <tr><th>Role</th><th>Folder</th></tr>
      <xsl:for-each select="$sides[url/@url]">
        <xsl:sort select="string-length(substring-before('left ancestor right', name()))" data-type="number"/>
        <tr><td><xsl:value-of select="name()"/></td><td><xsl:value-of select="url/@url"/></td></tr>
      </xsl:for-each>
    </table>
    <xsl:if test="details">
      <h2>Items</h2>
      <table class="items">
        <tr>
          <th>Name</th>
          <xsl:for-each select="$sides">
            <xsl:sort select="string-length(substring-before('left ancestor right', name()))" data-type="number"/>
            <th><xsl:value-of select="name()"/></th>
          </xsl:for-each>
          <th>Conflict</th>
          <xsl:if test="details//item/@result"><th>Result</th></xsl:if>
          <th>Report</th>
        </tr>
        <xsl:apply-templates select="details//item[@visible = 'yes']" mode="folder"/>
      </table>
    </xsl:if>
    <xsl:if test="statistics/all">
      <h2>Statistics</h2>
      <table class="stats">
        <tr><th/><th>changed</th><th>inserted</th><th>deleted</th><th>unchanged</th><th>conflicting</th><th>in error</th></tr>
        <xsl:for-each select="statistics/all/pair">
          <xsl:call-template name="folder-counters">
            <xsl:with-param name="label" select="concat('Roles ', @roles)"/>
            <xsl:with-param name="g" select="granularity[@type = 'files']"/>
          </xsl:call-template>
        </xsl:for-each>
        <xsl:call-template name="folder-counters">
          <xsl:with-param name="label" select="'All'"/>
          <xsl:with-param name="g" select="statistics/all/granularity[@type = 'files']"/>
        </xsl:call-template>
      </table>
    </xsl:if>
    <xsl:for-each select="sub-reports/sub-report">
      <h2 id="sub-report-{@id}">Report <xsl:value-of select="@id"/></h2>
      <xsl:apply-templates select="comparison-export"/>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="folder-counters">
    <xsl:param name="label"/>
    <xsl:param name="g"/>
    <tr>
      <th><xsl:value-of select="$label"/></th>
      <td><xsl:value-of select="number(concat('0', $g/@changed))"/></td>
      <td><xsl:value-of select="number(concat('0', $g/@inserted))"/></td>
      <td><xsl:value-of select="number(concat('0', $g/@deleted))"/></td>
      <td><xsl:value-of select="number(concat('0', $g/@unchanged))"/></td>
      <td><xsl:value-of select="number(concat('0', $g/@conflicting))"/></td>
      <td><xsl:value-of select="number(concat('0', $g/@inerror))"/></td>
    </tr>
  </xsl:template>

  <!-- One item: its name with the icon of its first existing side, then per side its state,
       size and date, the conflict state and the link to its sub-report. -->
  <xsl:template match="item" mode="folder">
    <xsl:variable name="item" select="."/>
    <xsl:variable name="first" select="(left | ancestor | right)[@filename][1]"/>
    <tr class="{@conflict}">
      <td class="name">
        <span class="indent"><xsl:value-of select="substring('                                                                ', 1, 2 * @level)"/></span>
        <xsl:if test="$first/@icon"><img src="{$first/@icon}" alt="" width="16" height="16"/></xsl:if>
        <xsl:value-of select="$first/@filename"/>
      </td>
      <xsl:for-each select="/comparison-export/metadata/left | /comparison-export/metadata/ancestor | /comparison-export/metadata/right">
        <xsl:sort select="string-length(substring-before('left ancestor right', name()))" data-type="number"/>
        <xsl:variable name="side" select="$item/*[name() = name(current())]"/>
        <td class="{$side/@status}">
          <xsl:choose>
            <xsl:when test="$side/@filename">
              <xsl:if test="$side/@status"><xsl:value-of select="$side/@status"/><xsl:text> </xsl:text></xsl:if>
              <xsl:if test="$side/@is-folder != 'yes'"><xsl:value-of select="$side/@size"/> bytes </xsl:if>
              <xsl:value-of select="substring($side/@modification-date, 1, 19)"/>
              <xsl:if test="$side/@most-recent = 'yes'"> (newest)</xsl:if>
              <xsl:if test="$side/@least-recent = 'yes'"> (oldest)</xsl:if>
            </xsl:when>
            <xsl:otherwise><xsl:value-of select="$side/@status"/></xsl:otherwise>
          </xsl:choose>
        </td>
      </xsl:for-each>
      <td><xsl:value-of select="@conflict"/></td>
      <xsl:if test="/comparison-export/details//item/@result"><td><xsl:value-of select="@result"/></td></xsl:if>
      <td>
        <xsl:choose>
          <xsl:when test="@sub-report"><a href="{@sub-report}">report</a></xsl:when>
          <xsl:when test="@sub-report-id"><a href="#sub-report-{@sub-report-id}">report</a></xsl:when>
        </xsl:choose>
      </td>
    </tr>
  </xsl:template>

  <xsl:template match="content-info/*">
    <xsl:variable name="role" select="name()"/>
    <xsl:variable name="described" select="ancestor::comparison-export[1]/metadata/*[name() = $role]"/>
    <tr>
      <td><xsl:value-of select="$role"/></td>
      <td>
        <xsl:choose>
          <xsl:when test="$described/@title != ''"><xsl:value-of select="$described/@title"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$described/url/@url"/></xsl:otherwise>
        </xsl:choose>
      </td>
      <td><xsl:value-of select="@encoding"/></td>
      <td><xsl:value-of select="@encoding-origin"/></td>
      <td><xsl:value-of select="@lines-count"/></td>
      <td><xsl:if test="error/@code != 0"><xsl:value-of select="error/@code"/></xsl:if></td>
    </tr>
  </xsl:template>

  <xsl:template match="pair">
    <xsl:variable name="blocks" select="granularity[@type = 'blocks']"/>
    <xsl:variable name="lines" select="granularity[@type = 'lines']"/>
    <table class="stats">
      <caption>Roles <xsl:value-of select="@roles"/></caption>
      <tr>
        <th/><th>changed</th><th>inserted</th><th>deleted</th><th>unchanged</th><th>ignored</th>
        <xsl:if test="$three-way"><th>conflicts</th></xsl:if>
      </tr>
      <tr>
        <th>Blocks</th>
        <xsl:call-template name="counters"><xsl:with-param name="g" select="$blocks"/></xsl:call-template>
        <xsl:if test="$three-way">
          <td>
            <xsl:value-of
                select="number(concat('0', /comparison-export/statistics/all/granularity[@type = 'blocks']/@conflict))"/>
          </td>
        </xsl:if>
      </tr>
      <tr>
        <th>Lines</th>
        <xsl:call-template name="counters"><xsl:with-param name="g" select="$lines"/></xsl:call-template>
        <xsl:if test="$three-way"><td/></xsl:if>
      </tr>
    </table>
  </xsl:template>

  <!-- Pictures: export role numbers 0 ancestor, 1 left, 2 right, 3 result. -->
  <xsl:template name="role-key">
    <xsl:param name="number"/>
    <xsl:choose>
      <xsl:when test="$number = 0">ancestor</xsl:when>
      <xsl:when test="$number = 1">left</xsl:when>
      <xsl:when test="$number = 2">right</xsl:when>
      <xsl:otherwise>result</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="source" mode="image">
    <xsl:variable name="role">
      <xsl:call-template name="role-key"><xsl:with-param name="number" select="@role"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="described" select="ancestor::comparison-export[1]/metadata/*[name() = $role]"/>
    <tr>
      <td><xsl:value-of select="$role"/></td>
      <td>
        <xsl:choose>
          <xsl:when test="$described/@title != ''"><xsl:value-of select="$described/@title"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$described/url/@url"/></xsl:otherwise>
        </xsl:choose>
      </td>
      <td><xsl:if test="size"><xsl:value-of select="size/@x"/> x <xsl:value-of select="size/@y"/></xsl:if></td>
      <td><xsl:if test="state/@code != 0"><xsl:value-of select="state/@code"/></xsl:if></td>
      <td>
        <xsl:if test="@src">
          <xsl:variable name="shown" select="(miniature-size | preview-size)[1]"/>
          <img src="{@src}" alt="{$role}" width="{$shown/@x}" height="{$shown/@y}"/>
        </xsl:if>
      </td>
    </tr>
  </xsl:template>

  <xsl:template match="pair" mode="image">
    <xsl:variable name="pixels" select="granularity[@type = 'pixels']"/>
    <table class="stats">
      <caption>Roles <xsl:value-of select="@roles"/></caption>
      <tr><th/><th>changed</th><th>similar</th><th>unchanged</th></tr>
      <tr>
        <th>Pixels</th>
        <td><xsl:value-of select="number(concat('0', $pixels/@changed))"/></td>
        <td><xsl:value-of select="number(concat('0', $pixels/@similar))"/></td>
        <td><xsl:value-of select="number(concat('0', $pixels/@unchanged))"/></td>
      </tr>
      <tr>
        <th>Dimensions changed</th>
        <td colspan="3"><xsl:value-of select="number(concat('0', granularity[@type = 'image-dimensions']/@changed))"/></td>
      </tr>
    </table>
  </xsl:template>

  <xsl:template match="details/pair" mode="image">
    <h3>Roles <xsl:value-of select="@roles"/></h3>
    <xsl:if test="@psnr">
      <p>PSNR <xsl:value-of select="@psnr"/>, MSE <xsl:value-of select="@mse"/></p>
    </xsl:if>
    <xsl:choose>
      <xsl:when test="@preview"><img src="{@preview}" alt="differences of roles {@roles}"/></xsl:when>
      <xsl:otherwise><p>No difference picture.</p></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A missing counter reads 0. -->
  <xsl:template name="counters">
    <xsl:param name="g"/>
    <td><xsl:value-of select="number(concat('0', $g/@changed))"/></td>
    <td><xsl:value-of select="number(concat('0', $g/@inserted))"/></td>
    <td><xsl:value-of select="number(concat('0', $g/@deleted))"/></td>
    <td><xsl:value-of select="number(concat('0', $g/@unchanged))"/></td>
    <td><xsl:value-of select="number(concat('0', $g/@ignored))"/></td>
  </xsl:template>

  <xsl:template name="row-class">
    <xsl:if test="@conflict-middle = 'yes'">conflict</xsl:if>
    <xsl:if test="@conflict-start = 'yes'"> conflict-start</xsl:if>
    <xsl:if test="@conflict-last = 'yes'"> conflict-last</xsl:if>
  </xsl:template>

  <xsl:template match="line[@skipped]">
    <tr>
      <xsl:attribute name="class">skipped <xsl:call-template name="row-class"/></xsl:attribute>
      <td>
        <xsl:attribute name="colspan"><xsl:value-of select="2 + 2 + 2 * number($three-way)"/></xsl:attribute>
        <xsl:value-of select="@skipped"/> lines skipped</td>
    </tr>
  </xsl:template>

  <xsl:template match="line">
    <tr>
      <xsl:if test="@conflict-middle = 'yes'">
        <xsl:attribute name="class"><xsl:call-template name="row-class"/></xsl:attribute>
      </xsl:if>
      <xsl:apply-templates select="source"/>
    </tr>
  </xsl:template>

  <xsl:template match="source[@empty = 'yes']">
    <td class="num"/>
    <td class="empty"/>
  </xsl:template>

  <xsl:template match="source">
    <td class="num"><xsl:value-of select="@line_number + 1"/></td>
    <td class="{@class}"><xsl:apply-templates select="span"/></td>
  </xsl:template>

  <xsl:template match="span">
    <span class="s{@style} {@class}"><xsl:apply-templates/></span>
  </xsl:template>

  <xsl:template match="span/text()"><xsl:value-of select="."/></xsl:template>
  <xsl:template match="s"><xsl:text> </xsl:text></xsl:template>
  <xsl:template match="t">
    <xsl:value-of select="substring('                                                                ', 1, @width)"/>
  </xsl:template>
  <xsl:template match="cc"><span class="cc"><xsl:value-of select="@name"/></span></xsl:template>
  <!-- A break opportunity: the zero-width space, which HTML 4 parsers accept as well. -->
  <xsl:template match="brk"><xsl:text>&#8203;</xsl:text></xsl:template>
  <xsl:template match="span/*" priority="-1"/>

  <xsl:template match="*"/>
</xsl:stylesheet>
